\name{lavaan_model}
\alias{lavaan_model}
\title{A Factor Solution's Structure as a lavaan Model}
\description{
The structure of a solution as \pkg{lavaan} model syntax, for the confirmatory model that
follows the count: each item on the factor of its largest absolute loading where that reaches
\code{cut}, the strongest item first (lavaan fixes the first loading to 1). Items below the
cut, factors of a single item (not identified) and cross-loadings above the cut are named in
comments. \code{tarvodex-cli fit --format lavaan} writes the same text.
}
\usage{
lavaan_model(x, cut = x$cut)
}
\arguments{
\item{x}{The result of \code{\link{efa}}.}
\item{cut}{The smallest loading that puts an item on a factor.}
}
\value{One character string of model syntax, for \code{lavaan::cfa}. The factors are named F1,
F2, ... as in the solution; a variable's name must be one lavaan's syntax can hold (letters,
digits, dots and underscores, starting with a letter).}
\examples{
set.seed(1)
x <- as.data.frame(matrix(rnorm(300 * 6), 300, 6))
x[, 1:3] <- x[, 1:3] + rnorm(300)
x[, 4:6] <- x[, 4:6] + rnorm(300)
model <- lavaan_model(efa(x, 2, threads = 2))
cat(model)
if (requireNamespace("lavaan", quietly = TRUE))
  lavaan::cfa(model, data = x)
}
\seealso{\code{\link{efa}}}
