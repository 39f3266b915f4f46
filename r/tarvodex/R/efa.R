# SPDX-License-Identifier: GPL-3.0-or-later
# efa(): the factor solution of tarvodex-cli fit, its pieces as psych users know them.

rotation_name <- function(rotate) {
  names <- c(none = "none", varimax = "varimax", quartimax = "quartimax", oblimin = "oblimin",
             quartimin = "oblimin", geominT = "geomin-t", geominQ = "geomin-q",
             promax = "promax", promax.stats = "promax-stats")
  if (length(rotate) != 1 || !(rotate %in% names(names)))
    stop("rotate must be one of ", paste(names(names), collapse = ", "), ".", call. = FALSE)
  unname(names[rotate])
}

efa <- function(x, nfactors = 1, n.obs = NULL, fm = c("ml", "minres"), rotate = "oblimin",
                cor = c("pearson", "spearman", "poly"), cut = 0.30, bootstrap = 0,
                starts = 50, seed = 1, missing = c("listwise", "pairwise"),
                threads = getOption("tarvodex.threads", 0L)) {
  fm <- match.arg(fm)
  cor <- match.arg(cor)
  missing <- match.arg(missing)
  input <- tarvodex_input(x, n.obs)
  if (input$matrix && cor != "pearson")
    stop("cor: a correlation matrix is analysed as it is given.", call. = FALSE)
  nfactors <- check_whole(nfactors, "nfactors", 0, length(input$names))
  bootstrap <- check_whole(bootstrap, "bootstrap", 0, 100000)
  if (bootstrap > 0 && bootstrap < 100)
    stop("bootstrap must be 0 (none) or from 100 to 100,000 resamples.", call. = FALSE)
  if (bootstrap > 0 && input$matrix)
    stop("bootstrap resamples the data's rows, which a correlation matrix does not have.",
         call. = FALSE)
  starts <- check_whole(starts, "starts", 1, 10000)
  seed <- check_whole(seed, "seed", 0, 2^53)
  threads <- check_whole(threads, "threads", 0, 1024)
  if (length(cut) != 1 || !is.numeric(cut) || is.na(cut) || cut <= 0 || cut >= 1)
    stop("cut must be a loading between 0 and 1.", call. = FALSE)
  result <- .efa_cpp(input$columns, input$names, input$matrix, input$correlation, input$n.obs,
                     cor, missing, nfactors, fm, rotation_name(rotate), starts, seed, cut,
                     bootstrap, threads)
  for (w in result$warnings) warning(w, call. = FALSE)
  factors <- result$factor.names
  variables <- result$variables
  dimnames(result$loadings) <- list(variables, factors)
  class(result$loadings) <- "loadings"
  dimnames(result$Phi) <- list(factors, factors)
  dimnames(result$Structure) <- list(variables, factors)
  names(result$communality) <- variables
  names(result$uniquenesses) <- variables
  names(result$complexity) <- variables
  names(result$explained) <- factors
  if (!is.null(result$bootstrap)) {
    for (part in c("loadings.lower", "loadings.upper"))
      dimnames(result$bootstrap[[part]]) <- list(variables, factors)
    for (part in c("Phi.lower", "Phi.upper", "Phi.z0"))
      dimnames(result$bootstrap[[part]]) <- list(factors, factors)
  }
  result$heywood <- variables[result$heywood + 1]
  result$nfactors <- nfactors
  result$cut <- cut
  result$call <- match.call()
  class(result) <- "tarvodex_efa"
  result
}

print.tarvodex_efa <- function(x, digits = 2, cut = x$cut, sort = TRUE, ...) {
  # A rotation changes nothing of fewer than two factors.
  rotation <- if (x$nfactors > 1) paste0(x$rotation, " rotation, ") else ""
  cat("Factor analysis: ", x$nfactors, if (x$nfactors == 1) " factor" else " factors", ", ",
      x$method, ", ", rotation, x$correlation, " correlations, N = ",
      format(x$n.obs, big.mark = ","), "\n", sep = "")
  if (x$nfactors > 0) {
    table <- unclass(x$loadings)
    order <- seq_len(nrow(table))
    if (sort && ncol(table) > 1) {
      primary <- apply(abs(table), 1, which.max)
      size <- abs(table[cbind(order, primary)])
      order <- order(primary, -size)
    }
    shown <- formatC(table, format = "f", digits = digits)
    shown[abs(table) < cut] <- ""
    shown <- cbind(shown, h2 = formatC(x$communality, format = "f", digits = digits),
                   u2 = formatC(x$uniquenesses, format = "f", digits = digits),
                   com = formatC(x$complexity, format = "f", digits = 1))
    cat("Pattern loadings (below ", format(cut), " blank):\n", sep = "")
    print(noquote(shown[order, , drop = FALSE]), right = TRUE)
    variance <- rbind("SS loadings" = x$explained,
                      "Proportion Var" = x$explained / length(x$variables),
                      "Cumulative Var" = cumsum(x$explained) / length(x$variables))
    cat("\n")
    print(noquote(formatC(variance, format = "f", digits = digits)), right = TRUE)
    if (x$oblique && x$nfactors > 1) {
      cat("\nFactor correlations (Phi):\n")
      print(round(x$Phi, digits))
    }
  }
  cat("\nFit: ", x$fit.line, "\n", sep = "")
  if (nrow(x$reliability) > 0) {
    cat("\nReliability of each factor's items:\n")
    rel <- x$reliability
    print(data.frame(items = rel$n.items, alpha = round(rel$alpha, digits),
                     omega = round(rel$omega, digits), row.names = rel$factor))
  }
  invisible(x)
}

summary.tarvodex_efa <- function(object, ...) {
  print(object, ...)
  if (!is.null(object$bootstrap)) cat("\n", object$bootstrap$sentence, "\n", sep = "")
  cat("\n", object$table, sep = "")
  invisible(object)
}

as.data.frame.tarvodex_efa <- function(x, row.names = NULL, optional = FALSE, ...) {
  table <- data.frame(unclass(x$loadings), h2 = x$communality, u2 = x$uniquenesses,
                      com = x$complexity, check.names = FALSE)
  if (!is.null(x$bootstrap)) {
    lower <- x$bootstrap$loadings.lower
    upper <- x$bootstrap$loadings.upper
    colnames(lower) <- paste0(colnames(lower), ".lower")
    colnames(upper) <- paste0(colnames(upper), ".upper")
    table <- cbind(table, lower, upper)
  }
  if (!is.null(row.names)) rownames(table) <- row.names
  table
}
