# SPDX-License-Identifier: GPL-3.0-or-later
# retention(): how many components or factors to keep, as tarvodex-cli counts them.

model_criteria_flags <- function(criteria) {
  known <- c("nest", "cd", "hull", "smt")
  if (identical(criteria, "all")) criteria <- known
  if (identical(criteria, "none") || length(criteria) == 0) criteria <- character()
  unknown <- setdiff(criteria, known)
  if (length(unknown) > 0)
    stop("criteria: \"", unknown[1], "\" is not one of all, none, nest, cd, hull, smt.",
         call. = FALSE)
  known %in% criteria
}

retention <- function(x, n.obs = NULL, cor = c("pearson", "spearman", "poly"),
                      fa = c("pc", "fa"), random = c("simulate", "permute", "none"),
                      n.iter = 1000, quant = 0.95, criteria = "all",
                      interval = c("asymptotic", "log", "bootstrap"), level = 0.95,
                      divisor = c("n", "n-1"), resamples = 1000, seed = 1,
                      missing = c("listwise", "pairwise"),
                      threads = getOption("tarvodex.threads", 0L)) {
  cor <- match.arg(cor)
  fa <- match.arg(fa)
  random <- match.arg(random)
  interval <- match.arg(interval)
  divisor <- match.arg(divisor)
  missing <- match.arg(missing)
  input <- tarvodex_input(x, n.obs)
  if (input$matrix && cor != "pearson")
    stop("cor: a correlation matrix is analysed as it is given.", call. = FALSE)
  if (input$matrix && (random == "permute" || interval == "bootstrap"))
    stop("The permutation and the bootstrap resample the data's rows, which a correlation ",
         "matrix does not have; choose random = \"simulate\".", call. = FALSE)
  n.iter <- check_whole(n.iter, "n.iter", 10, 100000)
  resamples <- check_whole(resamples, "resamples", 100, 100000)
  seed <- check_whole(seed, "seed", 0, 2^53)
  threads <- check_whole(threads, "threads", 0, 1024)
  criterion <- "percentile"
  percent <- 95
  if (identical(quant, "mean") || identical(quant, "crawford")) {
    criterion <- quant
  } else if (length(quant) == 1 && is.numeric(quant) && !is.na(quant) &&
             quant >= 0.5 && quant <= 0.999) {
    percent <- 100 * quant
  } else {
    stop("quant must be a quantile from 0.5 to 0.999, \"mean\" or \"crawford\".", call. = FALSE)
  }
  if (length(level) != 1 || !is.numeric(level) || is.na(level) || level < 0.5 || level > 0.999)
    stop("level must be from 0.5 to 0.999.", call. = FALSE)
  # Without random eigenvalues the run stays quick, as tarvodex-cli's does: the criteria on
  # fitted models come with a random source, or when named.
  if (random == "none" && missing(criteria)) criteria <- "none"
  flags <- model_criteria_flags(criteria)
  result <- .retention_cpp(input$columns, input$names, input$matrix, input$correlation,
                           input$n.obs, cor, missing, if (fa == "fa") "factor" else "pca",
                           random, n.iter, criterion, percent, seed, flags, interval,
                           100 * level, divisor, resamples, threads)
  for (w in result$warnings) warning(w, call. = FALSE)
  result$call <- match.call()
  result$settings <- list(cor = cor, fa = fa, random = random, n.iter = n.iter, quant = quant,
                          interval = interval, level = level, divisor = divisor,
                          resamples = resamples, seed = seed, missing = missing)
  class(result) <- "tarvodex_retention"
  result
}

counts_table <- function(object) {
  counts <- object$criteria$counts
  labels <- c(interval_rule = "Interval rule", parallel_analysis = "Parallel analysis",
              kaiser = "Kaiser", empirical_kaiser = "Empirical Kaiser",
              optimal_coordinates = "Optimal coordinates",
              acceleration_factor = "Acceleration factor", map_squared = "MAP (squared)",
              map_fourth = "MAP (fourth power)", nest = "NEST", comparison_data = "Comparison data",
              hull = "Hull", smt = "Sequential chi-square test")
  note <- vapply(names(labels), function(name) {
    criterion <- object$criteria$model_criteria[[name]]
    if (!is.null(criterion) && criterion$chosen && !is.null(criterion$unavailable))
      return(criterion$unavailable)
    ""
  }, character(1))
  data.frame(criterion = unname(labels), count = unlist(counts[names(labels)]),
             note = unname(note), row.names = names(labels), stringsAsFactors = FALSE)
}

unit_name <- function(object) if (object$factors) "factors" else "components"

print.tarvodex_retention <- function(x, digits = 3, ...) {
  cat("Retention analysis of ", length(x$variables), " variables, N = ",
      format(x$n.obs, big.mark = ","), " (", x$correlation, " correlations",
      if (x$reduced) ", reduced matrix" else "", ")\n", sep = "")
  if (!is.null(x$random_source)) cat("Random eigenvalues: ", x$random_source, "\n", sep = "")
  recommendation <- x$criteria$recommendation
  if (!is.null(recommendation)) cat("\n", recommendation$sentence, "\n", sep = "")
  cat("\n")
  table <- counts_table(x)
  shown <- table[!is.na(table$count) | nzchar(table$note), ]
  cat(sprintf("  %-*s %3s%s\n", max(nchar(shown$criterion)), shown$criterion,
              ifelse(is.na(shown$count), "-", shown$count),
              ifelse(nzchar(shown$note), paste0("  (", shown$note, ")"), "")), sep = "")
  if (!is.null(x$criteria$agreement)) cat("\nAgreement:", x$criteria$agreement, "\n")
  invisible(x)
}

summary.tarvodex_retention <- function(object, ...) {
  structure(list(object = object), class = "summary.tarvodex_retention")
}

print.summary.tarvodex_retention <- function(x, digits = 3, ...) {
  object <- x$object
  print(object, digits = digits)
  cat("\nEigenvalues with ", format(100 * object$settings$level), "% intervals (",
      object$settings$interval, "):\n", sep = "")
  table <- object$components
  shown <- data.frame(eigenvalue = round(table$eigenvalue, digits),
                      lower = round(table$lower, digits), upper = round(table$upper, digits))
  if (any(!is.na(table$random))) {
    shown$random <- round(table$random, digits)
    shown$status <- ifelse(is.na(table$status), "", table$status)
  }
  rownames(shown) <- table$component
  print(shown)
  recommendation <- object$criteria$recommendation
  if (!is.null(recommendation) && nrow(recommendation$evidence) > 0) {
    cat("\nHow often each criterion was right on the accuracy study's held-out data sets",
        "like these:\n")
    evidence <- recommendation$evidence
    print(data.frame(right = sprintf("%.0f%%", 100 * evidence$hits / evidence$sets),
                     of = evidence$sets, row.names = evidence$criterion))
  }
  if (length(object$notes) > 0) cat("\nNotes:\n", paste0("  ", object$notes, "\n"), sep = "")
  if (length(object$warnings) > 0)
    cat("\nWarnings:\n", paste0("  ", object$warnings, "\n"), sep = "")
  invisible(x)
}

as.data.frame.tarvodex_retention <- function(x, row.names = NULL, optional = FALSE, ...) {
  table <- x$components
  if (!is.null(row.names)) rownames(table) <- row.names
  table
}

# The scree plot: each eigenvalue with its interval's whiskers, the random eigenvalues beside.
plot.tarvodex_retention <- function(x, main = "Scree plot", xlab = NULL,
                                    ylab = "Eigenvalue", ...) {
  table <- x$components
  if (is.null(xlab)) xlab <- if (x$factors) "Factor" else "Component"
  upper <- table$upper[!is.na(table$upper)]
  lower <- table$lower[!is.na(table$lower)]
  range <- range(c(table$eigenvalue, upper, lower, table$random, 0), na.rm = TRUE)
  plot(table$component, table$eigenvalue, type = "b", pch = 19, ylim = range, main = main,
       xlab = xlab, ylab = ylab, xaxt = "n", ...)
  axis(1, at = table$component)
  whiskers <- !is.na(table$lower) & table$upper > table$lower
  if (any(whiskers))
    arrows(table$component[whiskers], table$lower[whiskers], table$component[whiskers],
           table$upper[whiskers], angle = 90, code = 3, length = 0.04)
  shown <- "Observed"
  if (any(!is.na(table$random))) {
    lines(table$component, table$random, type = "b", pch = 1, lty = 2)
    shown <- c(shown, "Random")
  }
  if (!x$factors) abline(h = 1, col = "grey60", lty = 3)
  legend("topright", legend = shown, pch = c(19, 1)[seq_along(shown)],
         lty = c(1, 2)[seq_along(shown)], bty = "n")
  invisible(x)
}
