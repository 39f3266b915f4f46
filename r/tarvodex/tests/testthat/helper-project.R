# The tests use at most two threads, as a check on a shared machine should.
options(tarvodex.threads = 2)

# The project's command line and its fixtures, where the tests run inside a checkout:
# scripts/test.sh sets TARVODEX_CLI and TARVODEX_FIXTURES. Elsewhere (a check of the source
# tarball) the comparisons with the command line are skipped.
project_fixture <- function(name) {
  dir <- Sys.getenv("TARVODEX_FIXTURES")
  if (!nzchar(dir)) {
    dir <- normalizePath(file.path(testthat::test_path(), "..", "..", "..", "..", "tests",
                                   "fixtures", "data"), mustWork = FALSE)
  }
  path <- file.path(dir, name)
  if (!file.exists(path)) testthat::skip(paste("no project fixture", name))
  path
}

run_cli <- function(...) {
  cli <- Sys.getenv("TARVODEX_CLI")
  if (!nzchar(cli) || !file.exists(cli)) testthat::skip("TARVODEX_CLI is not set")
  testthat::skip_if_not_installed("jsonlite")
  output <- system2(cli, c(..., "--quiet"), stdout = TRUE, stderr = FALSE)
  status <- attr(output, "status")
  if (!is.null(status)) stop("tarvodex-cli failed with status ", status)
  jsonlite::fromJSON(paste(output, collapse = "\n"), simplifyVector = TRUE)
}

# psych's bfi items (its 25 personality items), the package's data set for the examples.
bfi_items <- function() {
  testthat::skip_if_not_installed("psych")
  env <- new.env()
  utils::data("bfi", package = "psych", envir = env)
  env$bfi[, 1:25]
}

cli_count <- function(value) if (is.null(value)) NA_integer_ else as.integer(value)
