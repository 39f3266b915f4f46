# lavaan_model() writes the chosen structure, and lavaan fits it.

test_that("the bfi's five factors fit as a lavaan model on the same data", {
  skip_if_not_installed("lavaan")
  items <- bfi_items()
  e <- efa(items, 5, threads = 2)
  model <- lavaan_model(e)
  expect_identical(strsplit(model, "\n")[[1]], c(
    "# 5 factors: each item on the factor of its largest absolute loading, if .30 or more",
    "F1 =~ N1 + N2 + N3 + N5",
    "F2 =~ A3 + A2 + A5 + A4 + A1",
    "F3 =~ C4 + C2 + C5 + C3 + C1",
    "F4 =~ E2 + E1 + E4 + N4 + E5 + E3",
    "F5 =~ O3 + O1 + O5 + O2 + O4",
    "# Cross-loadings of .30 or more, not in the model: E3 on F5 (.33), E4 on F2 (.36), N4 on F1 (.41), O4 on F4 (.36)"))
  fit <- lavaan::cfa(model, data = items)
  expect_true(lavaan::lavInspect(fit, "converged"))
  expect_identical(lavaan::lavNames(fit, "lv"), c("F1", "F2", "F3", "F4", "F5"))
  expect_identical(lavaan::lavInspect(fit, "ntotal"), 2436L)
  expect_identical(as.numeric(lavaan::fitMeasures(fit, "df")), 265)
})

test_that("a higher cut leaves items out, and names lavaan cannot read are refused", {
  items <- bfi_items()
  e <- efa(items, 5, threads = 2)
  expect_identical(lavaan_model(e, cut = 0.6), paste0(
    "# 5 factors: each item on the factor of its largest absolute loading, if .60 or more\n",
    "F1 =~ N1 + N2 + N3\nF2 =~ A3 + A2\nF3 =~ C4 + C2\n",
    "# Left out, no loading of .60 or more: A1, A4, A5, C1, C3, C5, E1, E3, E4, E5, N4, N5, ",
    "O1, O2, O4, O5\n",
    "# Left out, a factor of one item is not identified: F4 (E2), F5 (O3)\n"))
  renamed <- items
  names(renamed)[1] <- "A 1"
  expect_error(lavaan_model(efa(renamed, 5, threads = 2)),
               "lavaan's model syntax cannot name the variable \"A 1\": give the variables names of letters, digits, dots and underscores that start with a letter.",
               fixed = TRUE)
  expect_error(lavaan_model(list()), "x must be the result of efa().", fixed = TRUE)
})
