# retention() on its own: its input, its messages and its methods.

test_that("the eigenvalues and MAP agree with psych", {
  items <- bfi_items()
  complete <- items[stats::complete.cases(items), ]
  r <- retention(items, random = "none", threads = 2)
  expect_equal(r$components$eigenvalue, eigen(stats::cor(complete))$values, tolerance = 1e-10)
  expect_identical(r$n.obs, as.numeric(nrow(complete)))
  vss <- psych::VSS(complete, n = 10, plot = FALSE)
  expect_identical(r$criteria$counts$map_squared, which.min(vss$map))
  expect_true(is.na(r$criteria$counts$parallel_analysis))
})

test_that("bad input gets a clear message", {
  items <- bfi_items()
  given <- stats::cor(items, use = "complete.obs")
  cases <- list(
    list(quote(retention(given)),
         "x looks like a correlation matrix: give its number of subjects as n.obs, or pass the raw data as a data frame."),
    list(quote(retention(items, n.obs = 100)),
         "n.obs is for a correlation matrix, which is square and numeric: with raw data N is the number of rows."),
    list(quote(retention(given, n.obs = 20)),
         "A correlation matrix of 25 variables needs n.obs, a whole number of at least 26 subjects."),
    list(quote(retention(replace(given, 2, 0.9), n.obs = 500)),
         "The matrix is not symmetric: \u201cA2\u201d and \u201cA1\u201d correlate 0.9 in one triangle and -0.35090545458348094 in the other."),
    list(quote(retention(given, n.obs = 500, cor = "poly")),
         "cor: a correlation matrix is analysed as it is given."),
    list(quote(retention(given, n.obs = 500, random = "permute")),
         "The permutation and the bootstrap resample the data's rows, which a correlation matrix does not have; choose random = \"simulate\"."),
    list(quote(retention(items, n.iter = 5)), "n.iter must be a whole number from 10 to 1e+05."),
    list(quote(retention(items, criteria = "kaiser")),
         "criteria: \"kaiser\" is not one of all, none, nest, cd, hull, smt."),
    list(quote(retention(items, quant = 2)),
         "quant must be a quantile from 0.5 to 0.999, \"mean\" or \"crawford\"."),
    list(quote(retention(data.frame(x = c(1, 3, Inf, 2), y = c(2, 1, 4, 3)))),
         "The variable \"x\" has an infinite value in row 3, which cannot be analysed."),
    list(quote(retention(data.frame(row = 1:10, b = letters[1:10]))),
         "The data have no numeric variables to analyse."))
  for (case in cases) expect_error(eval(case[[1]]), case[[2]], fixed = TRUE)
})

test_that("text columns are left out and ordered factors read as their codes", {
  set.seed(3)
  frame <- data.frame(group = sample(c("a", "b"), 200, TRUE),
                      x1 = stats::rnorm(200), x2 = stats::rnorm(200),
                      x3 = factor(sample(1:5, 200, TRUE), ordered = TRUE), x4 = stats::rnorm(200))
  r <- retention(frame, random = "none", threads = 2)
  expect_identical(r$variables, c("x1", "x2", "x3", "x4"))
  expect_identical(r$notes[1], "Data: 200 rows of 4 variables (R data frame); left out: \u201cgroup\u201d (text).")
})

test_that("print, summary, plot and as.data.frame show the result", {
  items <- bfi_items()
  r <- retention(items, criteria = "none", n.iter = 100, threads = 2)
  out <- capture.output(print(r))
  expect_identical(out[1], "Retention analysis of 25 variables, N = 2,436 (pearson correlations)")
  expect_identical(out[2], "Random eigenvalues: 95th percentile of 100 simulations, seed 1")
  expect_identical(out[4:6], c("  Interval rule         5", "  Parallel analysis     5",
                               "  Kaiser                6"))
  summary_out <- capture.output(summary(r))
  expect_true(any(grepl("^1 +5\\.134 +4\\.846 +5\\.423 +1\\.2\\d\\d +retain$", summary_out)))
  table <- as.data.frame(r)
  expect_identical(names(table), c("component", "eigenvalue", "se", "lower", "upper", "random",
                                   "status", "overlaps_next"))
  expect_identical(nrow(table), 25L)
  file <- tempfile(fileext = ".pdf")
  grDevices::pdf(file)
  expect_invisible(plot(r))
  grDevices::dev.off()
  expect_gt(file.size(file), 1000)
  expect_match(methods_text(r), "^Tarvodex 2\\.0\\.0")
})
