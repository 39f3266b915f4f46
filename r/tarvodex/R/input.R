# SPDX-License-Identifier: GPL-3.0-or-later
# What retention() and efa() take: raw data (a data frame or a matrix of rows), or a
# correlation matrix with its number of subjects.

is_correlation_matrix <- function(x) {
  is.matrix(x) && is.numeric(x) && nrow(x) == ncol(x) &&
    isTRUE(all.equal(unname(diag(x)), rep(1, nrow(x)))) &&
    isTRUE(all.equal(unname(x), unname(t(x))))
}

variable_names <- function(x) {
  names <- colnames(x)
  if (is.null(names)) names <- paste0("V", seq_len(ncol(x)))
  names
}

# The input as the compiled code takes it: each column a double vector, ordered factors as their
# codes (rating-scale items), text and unordered factors NULL (left out and named in a note).
tarvodex_input <- function(x, n.obs) {
  if (!is.data.frame(x) && !(is.matrix(x) && (is.numeric(x) || is.logical(x))))
    stop("x must be a data frame, a numeric matrix of raw data, or a correlation matrix with ",
         "n.obs.", call. = FALSE)
  if (!is.null(n.obs)) {
    if (length(n.obs) != 1 || !is.numeric(n.obs) || is.na(n.obs))
      stop("n.obs must be one number: the subjects the correlation matrix came from.",
           call. = FALSE)
    given <- if (is.data.frame(x)) as.matrix(x) else x
    if (!is.numeric(given) || nrow(given) != ncol(given))
      stop("n.obs is for a correlation matrix, which is square and numeric: with raw data N is ",
           "the number of rows.", call. = FALSE)
    return(list(columns = list(), names = variable_names(given), matrix = TRUE,
                correlation = unname(given + 0), n.obs = as.double(n.obs)))
  }
  if (is.matrix(x) && is_correlation_matrix(x))
    stop("x looks like a correlation matrix: give its number of subjects as n.obs, ",
         "or pass the raw data as a data frame.", call. = FALSE)
  frame <- as.data.frame(x, stringsAsFactors = FALSE)
  columns <- lapply(frame, function(column) {
    if (is.ordered(column)) return(as.double(as.integer(column)))
    if (is.logical(column) || is.numeric(column)) return(as.double(column))
    NULL
  })
  list(columns = unname(columns), names = variable_names(x), matrix = FALSE,
       correlation = matrix(0, 0, 0), n.obs = 0)
}

check_whole <- function(value, name, lowest, highest) {
  if (length(value) != 1 || !is.numeric(value) || is.na(value) || value != round(value) ||
      value < lowest || value > highest)
    stop(name, " must be a whole number from ", format(lowest, big.mark = ","), " to ",
         format(highest, big.mark = ","), ".", call. = FALSE)
  as.double(value)
}
