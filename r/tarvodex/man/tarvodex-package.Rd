\name{tarvodex-package}
\alias{tarvodex-package}
\alias{tarvodex}
\docType{package}
\title{Eigenvalue Intervals, Retention Criteria and Factor Solutions}
\description{
How many components or factors to keep, and the solution of that many, computed by the
compiled libraries of the Tarvodex program and its command line \code{tarvodex-cli}, so that
the numbers agree with theirs to the last digit.

\code{\link{retention}} counts by every criterion and recommends a number with its evidence;
\code{\link{efa}} fits and rotates the solution; \code{\link{lavaan_model}} writes its
structure as a \pkg{lavaan} model for the confirmatory analysis that follows;
\code{\link{methods_text}} gives the paragraph for a paper's methods section.
}
\details{
Long computations run on several threads (\code{threads = 0}, the default, uses every core;
set \code{options(tarvodex.threads = 2)} to change the default) and stop when the user
interrupts them.
}
\seealso{\code{vignette("tarvodex")}}
