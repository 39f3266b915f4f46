library(testthat)
library(tarvodex)

test_check("tarvodex")
