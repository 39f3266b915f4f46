# SPDX-License-Identifier: GPL-3.0-or-later
# The chosen structure as a lavaan model, for lavaan::cfa on the next sample.

lavaan_model <- function(x, cut = x$cut) {
  if (!inherits(x, "tarvodex_efa"))
    stop("x must be the result of efa().", call. = FALSE)
  if (length(cut) != 1 || !is.numeric(cut) || is.na(cut) || cut <= 0 || cut >= 1)
    stop("cut must be a loading between 0 and 1.", call. = FALSE)
  .lavaan_model_cpp(x$variables, unclass(x$loadings), cut)
}
