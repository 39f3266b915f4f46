# efa() gives tarvodex-cli fit's solution, and psych's where psych computes the same.

expect_same_solution <- function(e, json) {
  loadings <- do.call(rbind, lapply(json$variables$loadings, unlist))
  expect_equal(unname(unclass(e$loadings)), loadings, tolerance = 1e-12)
  expect_equal(unname(e$communality), json$variables$communality, tolerance = 1e-12)
  expect_equal(unname(e$uniquenesses), json$variables$uniqueness, tolerance = 1e-12)
  expect_equal(unname(e$Phi), json$factor_correlations, tolerance = 1e-12)
  expect_equal(unname(e$explained), json$explained_variance, tolerance = 1e-12)
  fit <- e$fit
  expect_equal(c(fit$chisq, fit$dof, fit$rmsea, fit$rmsea.lower, fit$rmsea.upper, fit$tli,
                 fit$cfi, fit$srmr, fit$bic),
               c(json$chi_square, json$df, json$rmsea, json$rmsea_90, json$tli, json$cfi,
                 json$srmr, json$bic), tolerance = 1e-12)
  scales <- json$reliability$scales
  expect_equal(e$reliability$alpha, scales$alpha, tolerance = 1e-12)
  expect_equal(e$reliability$omega, scales$omega, tolerance = 1e-12)
  expect_equal(e$omega.total, json$reliability$omega_total, tolerance = 1e-12)
  expect_identical(e$warnings, as.character(json$warnings))
}

test_that("the solution, its fit and reliability match tarvodex-cli fit", {
  path <- project_fixture("bfi_items.csv")
  items <- utils::read.csv(path)
  cases <- list(
    list(r = list(nfactors = 5), cli = c("--factors", "5")),
    list(r = list(nfactors = 5, fm = "minres", rotate = "promax"),
         cli = c("--factors", "5", "--method", "minres", "--rotate", "promax")),
    list(r = list(nfactors = 3, rotate = "geominQ", cut = 0.4, starts = 10, seed = 3),
         cli = c("--factors", "3", "--rotate", "geomin-q", "--cut", "0.4", "--starts", "10",
                 "--seed", "3")))
  for (case in cases) {
    e <- do.call(efa, c(list(items, threads = 2), case$r))
    expect_same_solution(e, run_cli("fit", "--data", path, "--threads", "2", case$cli))
  }
})

test_that("bootstrap intervals match tarvodex-cli fit --bootstrap", {
  path <- project_fixture("survey.csv")
  survey <- utils::read.csv(path, check.names = FALSE)
  e <- efa(survey, 2, bootstrap = 100, threads = 2)
  json <- run_cli("fit", "--data", path, "--factors", "2", "--bootstrap", "100",
                  "--threads", "2")
  expect_same_solution(e, json)
  lower <- do.call(rbind, lapply(json$variables$loadings_lower, unlist))
  upper <- do.call(rbind, lapply(json$variables$loadings_upper, unlist))
  expect_equal(unname(e$bootstrap$loadings.lower), lower, tolerance = 1e-12)
  expect_equal(unname(e$bootstrap$loadings.upper), upper, tolerance = 1e-12)
  expect_identical(colnames(as.data.frame(e)),
                   c("F1", "F2", "h2", "u2", "com", "F1.lower", "F2.lower", "F1.upper",
                     "F2.upper"))
})

test_that("maximum likelihood and minimum residual agree with psych::fa", {
  skip_if_not_installed("GPArotation")
  items <- bfi_items()
  complete <- items[stats::complete.cases(items), ]
  for (fm in c("ml", "minres")) {
    e <- efa(items, 5, fm = fm, threads = 2)
    p <- suppressWarnings(psych::fa(complete, 5, fm = fm, rotate = "oblimin"))
    expect_equal(unname(e$communality), unname(p$communality), tolerance = 1e-4, label = fm)
    expect_equal(e$fit$chisq, p$STATISTIC, tolerance = 1e-4, label = fm)
    expect_equal(e$fit$dof, p$dof)
    expect_equal(e$fit$tli, p$TLI, tolerance = 1e-4, label = fm)
    # The same factors, whatever their order and sign: each of ours has one of psych's.
    matched <- abs(stats::cor(unclass(e$loadings), unclass(p$loadings)))
    expect_true(all(apply(matched, 1, max) > 0.999), label = fm)
  }
})

test_that("printing reads as psych's", {
  items <- bfi_items()
  e <- efa(items, 5, threads = 2)
  expect_s3_class(e$loadings, "loadings")
  out <- capture.output(print(e))
  expect_identical(out[1], paste("Factor analysis: 5 factors, maximum likelihood, oblimin",
                                 "rotation, pearson correlations, N = 2,436"))
  expect_identical(out[3], "     F1    F2    F3    F4    F5   h2   u2 com")
  expect_identical(out[4], "N1 0.87                         0.73 0.27 1.0")
  expect_true(paste("Fit: chi-square(185) = 1490.59, p < .001; RMSEA = 0.054, 90% CI",
                    "[0.051, 0.056]; TLI = 0.881; CFI = 0.927; SRMR = 0.029; BIC = 47.94") %in% out)
  expect_identical(capture.output(print(efa(items[, 1:5], 1)))[1],
                   "Factor analysis: 1 factor, maximum likelihood, pearson correlations, N = 2,709")
  expect_match(methods_text(e), paste0("^Maximum likelihood factor analysis of the Pearson ",
                                       "correlations \\(N = 2,436\\) with 5 factors"))
})

test_that("bad arguments get a clear message", {
  items <- bfi_items()
  cases <- list(
    list(quote(efa(items, 2, rotate = "bentler")),
         "rotate must be one of none, varimax, quartimax, oblimin, quartimin, geominT, geominQ, promax, promax.stats."),
    list(quote(efa(items, 30)), "nfactors must be a whole number from 0 to 25."),
    list(quote(efa(items, 2, bootstrap = 50)),
         "bootstrap must be 0 (none) or from 100 to 100,000 resamples."),
    list(quote(efa(stats::cor(items, use = "complete.obs"), 2, n.obs = 500, bootstrap = 100)),
         "bootstrap resamples the data's rows, which a correlation matrix does not have."),
    list(quote(efa(items, 2, cut = 1)), "cut must be a loading between 0 and 1."))
  for (case in cases) expect_error(eval(case[[1]]), case[[2]], fixed = TRUE)
})
