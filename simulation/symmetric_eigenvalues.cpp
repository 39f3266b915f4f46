// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/symmetric_eigenvalues.h"

#include <utility>

#if defined(TARVODEX_HAVE_LAPACK)
#include <cstdlib>
#include <dlfcn.h>
#include <lapacke.h>
#include <string>
#endif

namespace tarvodex::simulation {

namespace {

#if defined(TARVODEX_HAVE_LAPACK)

// LAPACK's routines, loaded when first needed rather than linked: OpenBLAS sets itself up as it
// is loaded (several milliseconds), which every start of the program, the desktop program's
// splash included, would wait for even when it runs no simulation. Where the libraries cannot be
// loaded, Eigen computes.
struct Lapack {
    using Dsyevd = lapack_int (*)(int, char, char, lapack_int, double*, lapack_int, double*,
                                  double*, lapack_int, lapack_int*, lapack_int);
    using Dlauum = lapack_int (*)(int, char, lapack_int, double*, lapack_int);
    Dsyevd dsyevd = nullptr;
    Dlauum dlauum = nullptr;
};

// OpenBLAS starts a pool of threads as it loads, one per core, each with a stack and a scratch
// buffer of its own (some 2 GB of address space on 15 cores), unless its environment asks for one
// thread. The program's own threads run one replication each, so the pool would only idle; the
// caller's setting is put back once the library has read it.
void* LoadOpenBlasSingleThreaded() {
    const char* given = std::getenv("OPENBLAS_NUM_THREADS");
    const std::string saved = given != nullptr ? given : "";
    setenv("OPENBLAS_NUM_THREADS", "1", 1);
    void* openblas = dlopen(TARVODEX_OPENBLAS_SONAME, RTLD_NOW | RTLD_GLOBAL);
    if (given != nullptr)
        setenv("OPENBLAS_NUM_THREADS", saved.c_str(), 1);
    else
        unsetenv("OPENBLAS_NUM_THREADS");
    return openblas;
}

const Lapack& LoadedLapack() {
    static const Lapack lapack = [] {
        Lapack loaded;
        void* openblas = LoadOpenBlasSingleThreaded();
        void* lapacke = dlopen(TARVODEX_LAPACKE_SONAME, RTLD_NOW);
        if (openblas == nullptr || lapacke == nullptr)
            return loaded;
        // OpenBLAS would start threads of its own inside every call (where it was loaded before
        // this, with its pool); the simulation already keeps every core busy with one
        // replication each.
        using SetThreads = void (*)(int);
        if (auto set = reinterpret_cast<SetThreads>(dlsym(openblas, "openblas_set_num_threads")))
            set(1);
        loaded.dsyevd = reinterpret_cast<Lapack::Dsyevd>(dlsym(lapacke, "LAPACKE_dsyevd_work"));
        loaded.dlauum = reinterpret_cast<Lapack::Dlauum>(dlsym(lapacke, "LAPACKE_dlauum_work"));
        if (loaded.dsyevd == nullptr || loaded.dlauum == nullptr)
            loaded = {};
        return loaded;
    }();
    return lapack;
}

bool HaveLapack() {
    return LoadedLapack().dsyevd != nullptr;
}

#else

bool HaveLapack() {
    return false;
}

#endif

} // namespace

std::size_t LapackScratchPerThread() {
    return HaveLapack() ? std::size_t{128} << 20 : 0;
}

void LowerTriangularGram(const Eigen::MatrixXd& lower, Eigen::MatrixXd& product) {
    const Eigen::Index p = lower.rows();
    product.setZero(p, p);
#if defined(TARVODEX_HAVE_LAPACK)
    if (HaveLapack()) {
        // dlauum computes U·Uᵀ for an upper-triangular U. With the order of rows and columns
        // reversed, U = P·L·P is upper triangular and U·Uᵀ = P·(L·Lᵀ)·P, read back reversed.
        for (Eigen::Index j = 0; j < p; ++j)
            for (Eigen::Index i = j; i < p; ++i)
                product(p - 1 - i, p - 1 - j) = lower(i, j);
        LoadedLapack().dlauum(LAPACK_COL_MAJOR, 'U', static_cast<lapack_int>(p), product.data(),
                              static_cast<lapack_int>(p));
        // Back to the original order in the lower triangle: the strict parts do not overlap,
        // and the diagonal is reversed in place.
        for (Eigen::Index j = 0; j < p; ++j)
            for (Eigen::Index i = j + 1; i < p; ++i)
                product(i, j) = product(p - 1 - i, p - 1 - j);
        for (Eigen::Index k = 0; k < p / 2; ++k)
            std::swap(product(k, k), product(p - 1 - k, p - 1 - k));
        return;
    }
#endif
    product.selfadjointView<Eigen::Lower>().rankUpdate(lower);
}

SymmetricEigenvalues::SymmetricEigenvalues(std::size_t size)
    : values_(static_cast<Eigen::Index>(size))
#if defined(TARVODEX_HAVE_LAPACK)
      ,
      work_(2 * size + 1), integerWork_(1)
#endif
{
    if (!HaveLapack())
        solver_ = Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(static_cast<Eigen::Index>(size));
}

const Eigen::VectorXd& SymmetricEigenvalues::Compute(Eigen::MatrixXd& matrix) {
#if defined(TARVODEX_HAVE_LAPACK)
    if (HaveLapack()) {
        const auto n = static_cast<lapack_int>(matrix.rows());
        values_.resize(matrix.rows());
        // Eigenvalues only ('N'), from the lower triangle ('L'), in ascending order.
        LoadedLapack().dsyevd(LAPACK_COL_MAJOR, 'N', 'L', n, matrix.data(), n, values_.data(),
                              work_.data(), static_cast<lapack_int>(work_.size()),
                              integerWork_.data(), static_cast<lapack_int>(integerWork_.size()));
        return values_;
    }
#endif
    solver_.compute(matrix, Eigen::EigenvaluesOnly);
    values_ = solver_.eigenvalues();
    return values_;
}

const char* SymmetricEigenvalues::Method() {
    return HaveLapack() ? "LAPACK dsyevd (OpenBLAS)" : "Eigen SelfAdjointEigenSolver";
}

} // namespace tarvodex::simulation
