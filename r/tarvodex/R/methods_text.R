# SPDX-License-Identifier: GPL-3.0-or-later
# The methods paragraph of a result, as the program's windows copy it.

methods_text <- function(x, ...) UseMethod("methods_text")

methods_text.tarvodex_retention <- function(x, ...) x$methods

methods_text.tarvodex_efa <- function(x, ...) x$methods
