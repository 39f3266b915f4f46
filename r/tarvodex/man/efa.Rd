\name{efa}
\alias{efa}
\alias{print.tarvodex_efa}
\alias{summary.tarvodex_efa}
\alias{as.data.frame.tarvodex_efa}
\title{A Rotated Factor Solution}
\description{
Fits \code{nfactors} common factors by maximum likelihood or minimum residual, rotates them
from many random starts, and assesses the solution: fit, reliability of each factor's items,
and on request bootstrap intervals of the loadings, factor correlations and reliabilities. The
solution of \code{tarvodex-cli fit}.
}
\usage{
efa(x, nfactors = 1, n.obs = NULL, fm = c("ml", "minres"), rotate = "oblimin",
    cor = c("pearson", "spearman", "poly"), cut = 0.30, bootstrap = 0,
    starts = 50, seed = 1, missing = c("listwise", "pairwise"),
    threads = getOption("tarvodex.threads", 0L))

\method{print}{tarvodex_efa}(x, digits = 2, cut = x$cut, sort = TRUE, \dots)
\method{summary}{tarvodex_efa}(object, \dots)
\method{as.data.frame}{tarvodex_efa}(x, row.names = NULL, optional = FALSE, \dots)
}
\arguments{
\item{x}{Raw data or a correlation matrix with \code{n.obs}, as for \code{\link{retention}};
  for the methods: the result.}
\item{nfactors}{The number of factors; 0 fits the independence model.}
\item{n.obs}{The number of subjects behind a correlation matrix.}
\item{fm}{\code{"ml"}: maximum likelihood; \code{"minres"}: minimum residual.}
\item{rotate}{\code{"oblimin"} (quartimin), \code{"quartimin"}, \code{"geominQ"},
  \code{"promax"} (as \code{psych::fa}), \code{"promax.stats"} (as
  \code{stats::promax}), \code{"varimax"}, \code{"quartimax"}, \code{"geominT"} or
  \code{"none"}.}
\item{cor}{The correlations, as for \code{\link{retention}}.}
\item{cut}{The loading an item needs to belong to a factor's scale (for reliability, printing
  and \code{\link{lavaan_model}}).}
\item{bootstrap}{Resamples of the rows for the intervals: 0 (none), or from 100 to 100,000.}
\item{starts}{Starts of the rotation, the unrotated solution being the first.}
\item{seed}{The seed of the random starts and the bootstrap.}
\item{missing}{As for \code{\link{retention}}.}
\item{threads}{Threads to use; 0 uses every core.}
\item{digits}{Decimals shown.}
\item{sort}{Whether to sort the items by factor and loading.}
\item{object}{The result.}
\item{row.names, optional}{As for \code{\link{as.data.frame}}.}
\item{\dots}{Not used.}
}
\value{
An object of class \code{tarvodex_efa}, a list with
\item{loadings}{The rotated pattern loadings, of class \code{\link{loadings}}.}
\item{Phi}{The factor correlations (the identity for orthogonal rotations).}
\item{Structure}{The items' correlations with the factors.}
\item{communality, uniquenesses, complexity}{Per item: h2, u2 and Hofmann's complexity.}
\item{explained}{The variance each factor explains.}
\item{fit}{\code{chisq} (Bartlett-corrected), \code{dof}, \code{p}, \code{rmsea} with its
  90\% interval, \code{tli}, \code{cfi}, \code{srmr}, \code{bic}, the independence model's
  \code{null.chisq} and \code{null.dof}; \code{fit.line} says them in one line.}
\item{reliability}{One row per scale: its items, reverse-keyed items, standardised and raw
  alpha with Feldt's interval, omega with its bootstrap interval.}
\item{omega.total, omega.h}{Omega of all items, and hierarchical omega.}
\item{bootstrap}{The loadings' and factor correlations' bootstrap intervals, or \code{NULL}.}
\item{starts}{What the rotation's starts found.}
\item{warnings, notes, methods, table}{Warnings (also given as R warnings), notes, the methods
  text and the solution's table as \code{tarvodex-cli fit --format table} prints it.}
}
\details{
Factors are ordered by the variance they explain and signed so that their salient loadings are
positive. The chi-square, TLI and BIC are those of \code{psych::fa}; RMSEA is Steiger's with
N - 1, so it can differ from psych's in the fourth decimal.
}
\examples{
set.seed(1)
x <- as.data.frame(matrix(rnorm(300 * 6), 300, 6))
x[, 1:3] <- x[, 1:3] + rnorm(300)
x[, 4:6] <- x[, 4:6] + rnorm(300)
e <- efa(x, 2, threads = 2)
e
e$loadings
\donttest{
if (requireNamespace("psych", quietly = TRUE)) {
  data(bfi, package = "psych")
  summary(efa(bfi[, 1:25], 5, bootstrap = 200, threads = 2))
}
}
}
\seealso{\code{\link{lavaan_model}}, \code{\link{retention}}}
