# retention() gives tarvodex-cli's numbers: the same pipeline on the same data.

expect_same_retention <- function(r, json) {
  components <- json$components
  expect_equal(r$components$eigenvalue, components$eigenvalue, tolerance = 1e-14)
  expect_equal(r$components$lower, components$lower, tolerance = 1e-14)
  expect_equal(r$components$upper, components$upper, tolerance = 1e-14)
  if (!is.null(components$random)) {
    expect_equal(r$components$random, components$random, tolerance = 1e-14)
    expect_identical(r$components$status, components$status)
  }
  for (name in names(r$criteria$counts))
    expect_identical(r$criteria$counts[[name]], cli_count(json$criteria[[name]]), label = name)
  expect_identical(r$criteria$agreement, json$criteria$agreement)
  expect_identical(r$warnings, as.character(json$warnings))
  if (!is.null(json$recommended)) {
    expect_identical(r$criteria$recommendation$count, as.integer(json$recommended$count))
    expect_identical(r$criteria$recommendation$outside_design, json$recommended$outside_design)
  }
}

test_that("every criterion and the recommendation on the survey match the command line", {
  path <- project_fixture("survey.csv")
  survey <- utils::read.csv(path, check.names = FALSE)
  cases <- list(
    list(r = list(), cli = c("--simulate")),
    list(r = list(random = "permute", seed = 7), cli = c("--permute", "--seed", "7")),
    list(r = list(fa = "fa", quant = "mean", criteria = c("nest", "smt")),
         cli = c("--simulate", "--analysis", "factor", "--criterion", "mean",
                 "--criteria", "nest,smt")),
    list(r = list(cor = "spearman", interval = "log", level = 0.9, divisor = "n-1"),
         cli = c("--simulate", "--correlation", "spearman", "--interval", "log", "--level",
                 "90", "--divisor", "n-1")),
    list(r = list(interval = "bootstrap", resamples = 200, random = "none"),
         cli = c("--interval", "bootstrap", "--resamples", "200")))
  for (case in cases) {
    r <- suppressWarnings(do.call(retention, c(list(survey, threads = 2), case$r)))
    json <- run_cli("--data", path, "--format", "json", "--threads", "2", case$cli)
    expect_same_retention(r, json)
  }
})

test_that("the bfi items' counts and recommendation match the command line", {
  path <- project_fixture("bfi_items.csv")
  items <- utils::read.csv(path)
  r <- retention(items, threads = 2)
  expect_same_retention(r, run_cli("--data", path, "--simulate", "--format", "json",
                                   "--threads", "2"))
  expect_identical(r$criteria$recommendation$count, 5L)
  expect_identical(r$notes[1], paste("Data: 2,436 rows of 25 variables (R data frame);",
                                     "364 rows with missing values left out."))
})

test_that("polychoric correlations and a correlation matrix match the command line", {
  path <- project_fixture("bfi500.csv")
  items <- utils::read.csv(path)[, 1:10]
  r <- retention(items, cor = "poly", criteria = "none", threads = 2)
  expect_same_retention(r, run_cli("--data", path, "--columns", paste(names(items), collapse = ","),
                                   "--correlation", "polychoric", "--simulate", "--criteria",
                                   "none", "--format", "json", "--threads", "2"))
  expect_identical(r$correlation, "polychoric")

  matrix_path <- project_fixture("survey_matrix.csv")
  given <- as.matrix(utils::read.csv(matrix_path, row.names = 1))
  r <- retention(given, n.obs = 197, threads = 2)
  expect_same_retention(r, run_cli("--matrix", matrix_path, "--subjects", "197", "--simulate",
                                   "--format", "json", "--threads", "2"))
  expect_identical(r$criteria$model_criteria$comparison_data$unavailable,
                   "needs the data's rows (not a correlation matrix)")
})
