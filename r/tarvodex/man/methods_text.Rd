\name{methods_text}
\alias{methods_text}
\alias{methods_text.tarvodex_retention}
\alias{methods_text.tarvodex_efa}
\title{The Methods Paragraph of an Analysis}
\description{
The paragraph for a paper's methods section, with its references: for a retention analysis
the one \code{tarvodex-cli --format methods} writes, for a factor solution its methods text.
}
\usage{
methods_text(x, \dots)
}
\arguments{
\item{x}{The result of \code{\link{retention}} or \code{\link{efa}}.}
\item{\dots}{Not used.}
}
\value{One character string.}
\examples{
set.seed(1)
x <- as.data.frame(matrix(rnorm(200 * 5), 200, 5))
cat(methods_text(retention(x, n.iter = 100, criteria = "none", threads = 2)))
}
