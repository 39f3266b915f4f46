// SPDX-License-Identifier: GPL-3.0-or-later
// The eigenvalues of a symmetric matrix given by its lower triangle, with work space kept from
// one call to the next. Where LAPACK is there (OpenBLAS, loaded when first needed), its blocked
// reduction to tridiagonal form (dsyevd) does the work, several times faster than Eigen's
// unblocked one at a few hundred variables; elsewhere (the Windows build) Eigen's solver does.
// Both agree to rounding.
#pragma once

#include <Eigen/Dense>
#include <Eigen/Eigenvalues>
#include <cstddef>
#include <vector>

namespace tarvodex::simulation {

// `product`'s lower triangle = L·Lᵀ for the lower-triangular L: with LAPACK by its blocked
// triangular product (dlauum, a third of a general product's work), else by Eigen.
void LowerTriangularGram(const Eigen::MatrixXd& lower, Eigen::MatrixXd& product);

// The scratch buffer that LAPACK's library maps for each thread that calls it (OpenBLAS 0.3 on
// x86-64: 128 MiB, mostly never touched); 0 where Eigen computes.
std::size_t LapackScratchPerThread();

class SymmetricEigenvalues {
public:
    explicit SymmetricEigenvalues(std::size_t size);
    // Ascending; `matrix` is overwritten.
    const Eigen::VectorXd& Compute(Eigen::MatrixXd& matrix);

    // Which routine computes them, for the notes on a result.
    static const char* Method();

private:
    Eigen::VectorXd values_;
#if defined(TARVODEX_HAVE_LAPACK)
    std::vector<double> work_;
    std::vector<int> integerWork_;
#endif
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver_; // where LAPACK is not there
};

} // namespace tarvodex::simulation
