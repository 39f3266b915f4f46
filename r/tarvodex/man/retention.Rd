\name{retention}
\alias{retention}
\alias{print.tarvodex_retention}
\alias{summary.tarvodex_retention}
\alias{print.summary.tarvodex_retention}
\alias{plot.tarvodex_retention}
\alias{as.data.frame.tarvodex_retention}
\title{How Many Components or Factors to Keep}
\description{
The eigenvalues of a correlation matrix with their confidence intervals, random eigenvalues
from a parallel analysis, the count of every retention criterion and the recommended number
with its evidence: the analysis \code{tarvodex-cli --data FILE --simulate} runs, on a data
frame or a correlation matrix.
}
\usage{
retention(x, n.obs = NULL, cor = c("pearson", "spearman", "poly"),
          fa = c("pc", "fa"), random = c("simulate", "permute", "none"),
          n.iter = 1000, quant = 0.95, criteria = "all",
          interval = c("asymptotic", "log", "bootstrap"), level = 0.95,
          divisor = c("n", "n-1"), resamples = 1000, seed = 1,
          missing = c("listwise", "pairwise"),
          threads = getOption("tarvodex.threads", 0L))

\method{print}{tarvodex_retention}(x, digits = 3, \dots)
\method{summary}{tarvodex_retention}(object, \dots)
\method{plot}{tarvodex_retention}(x, main = "Scree plot", xlab = NULL,
     ylab = "Eigenvalue", \dots)
\method{as.data.frame}{tarvodex_retention}(x, row.names = NULL, optional = FALSE, \dots)
}
\arguments{
\item{x}{A data frame or numeric matrix of raw data (rows are subjects), or a correlation
  matrix with \code{n.obs}. Numeric, integer and logical columns are analysed, ordered factors
  by their codes; text columns, unordered factors and a column of row numbers are left out
  and named in the notes. For \code{print}, \code{plot} and \code{as.data.frame}: the result.}
\item{n.obs}{The number of subjects behind a correlation matrix; not for raw data.}
\item{cor}{The correlations: Pearson's, Spearman's (of the ranks), or polychoric for
  rating-scale items (tetrachoric when every item is binary).}
\item{fa}{\code{"pc"}: the full matrix's eigenvalues (principal components); \code{"fa"}: the
  reduced matrix's, with squared multiple correlations on the diagonal (common factors).}
\item{random}{Random eigenvalues simulated from normal data of the same size (for ordinal
  items, cut at the data's thresholds), from the data's columns each shuffled on its own, or
  none.}
\item{n.iter}{Replications of the parallel analysis, from 10 to 100,000.}
\item{quant}{The quantile of the random eigenvalues compared with the observed ones, from 0.5 to
  0.999; or \code{"mean"}, or \code{"crawford"} (the 95th percentile for the first, the mean
  for the rest).}
\item{criteria}{The criteria on fitted factor models: \code{"all"}, \code{"none"}, or some of
  \code{"nest"}, \code{"cd"} (comparison data), \code{"hull"} and \code{"smt"} (the
  sequential chi-square test). With \code{random = "none"} the default is none.}
\item{interval}{The eigenvalues' intervals: asymptotic (as the report), on the log scale, or
  percentile intervals of bootstrap resamples of the rows.}
\item{level}{The intervals' confidence level, from 0.5 to 0.999.}
\item{divisor}{The standard error's divisor: N or N - 1.}
\item{resamples}{The bootstrap's resamples, from 100 to 100,000.}
\item{seed}{The seed of the simulation, permutation, bootstrap and model criteria: the same
  seed gives the same numbers, on any number of threads.}
\item{missing}{Rows with a missing value left out, or each correlation from the rows its two
  variables share.}
\item{threads}{Threads to use; 0 uses every core.}
\item{digits}{Decimals shown.}
\item{object}{The result.}
\item{main, xlab, ylab}{The plot's titles.}
\item{row.names, optional}{As for \code{\link{as.data.frame}}.}
\item{\dots}{Passed on to \code{\link{plot.default}} by \code{plot}; not used otherwise.}
}
\value{
An object of class \code{tarvodex_retention}, a list with
\item{components}{A data frame, one row per eigenvalue: \code{eigenvalue}, \code{se},
  \code{lower}, \code{upper} (the interval; \code{NA} for a reduced eigenvalue at or below
  zero), \code{random}, \code{status} (\code{"retain"}, \code{"uncertain"} or
  \code{"drop"}: where the random eigenvalue lies against the interval) and
  \code{overlaps_next}.}
\item{criteria}{\code{counts}, each criterion's count (\code{NA} where it does not apply);
  \code{agreement}, where they agree; \code{model_criteria}, each model criterion's details
  (why it did not run, Heywood cases, comparison data's runs); \code{hull_fits}; and
  \code{recommendation}: \code{count}, \code{rule}, \code{probability} and
  \code{runner_up} with \code{runner_up_probability} (the learned rule's), \code{hit_rate},
  \code{items} and \code{held_out_data_sets} (the accuracy study's evidence),
  \code{outside_design} (why the data lie outside the study's design), \code{caution},
  \code{sentence} and \code{evidence}, every criterion's hits on the same data sets. It is
  \code{NULL} without the model criteria.}
\item{warnings, notes}{What may make the numbers doubtful (also given as R warnings), and what
  was read and how.}
\item{methods}{The methods paragraph; see \code{\link{methods_text}}.}
\item{random_source, bootstrap}{The random eigenvalues' and bootstrap's descriptions.}
\item{n.obs, variables, rows_dropped, correlation, reduced, factors, z}{The analysis's facts.}
}
\details{
The numbers are those of \code{tarvodex-cli} with the same settings: the same libraries
compute them from the same correlation matrix and the same random streams.

\code{plot} draws the scree plot: the eigenvalues with their intervals' whiskers and the random
eigenvalues, with a line at 1 for principal components. \code{as.data.frame} gives the
components table; \code{summary} prints it with the criteria's evidence, the notes and the
warnings.
}
\examples{
set.seed(1)
x <- as.data.frame(matrix(rnorm(200 * 6), 200, 6))
x[, 2] <- x[, 1] + rnorm(200)
r <- retention(x, n.iter = 100, criteria = "none", threads = 2)
r
summary(r)
plot(r)
\donttest{
if (requireNamespace("psych", quietly = TRUE)) {
  data(bfi, package = "psych")
  retention(bfi[, 1:25], threads = 2)
}
}
}
\seealso{\code{\link{efa}}, \code{\link{methods_text}}}
