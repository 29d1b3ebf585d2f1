/*
 * Checks the equation solver behind analysis::Solve, and the matrix store it works in, on small
 * systems whose answers are known or can be verified by substitution. A typical test puts a matrix
 * into the store with Load, which also fills rhs, then calls SolveCapturing, which overwrites rhs
 * with the solution and the stored matrix with its eliminated form. The store, rhs and the
 * recorded messages are shared state, so a system must be loaded afresh before it is solved from
 * the start again. The last tests skip the solver and check the capacity, the MAT.TMP file and the
 * error reports of the store itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "builder.h"
#include "support/run_files.h"

namespace {

// The right-hand side and then the solution, at 1..n.
std::vector<double> rhs;

class Solver : public InTempDir {
protected:
    // Dense n x n system in the store (no extra rows), b into rhs.
    static void Load(int n, const std::vector<double>& K, const std::vector<double>& b) {
        analysis::SetColumnRange(1, n);
        analysis::SizeMatrix(static_cast<int64_t>(n) * n, analysis::NoMessages);
        // The store counts rows and columns from 1 while K is row by row from 0: with n = 3, entry
        // (2, 1) comes from K[3].
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) analysis::PutEntry(i, j, K[(i - 1) * n + (j - 1)]);
        // Slot 0 is padding, so that rhs[i] belongs to equation i.
        rhs.assign(n + 1, 0.0);
        for (int i = 1; i <= n; ++i) rhs[i] = b[i - 1];
    }
    // Needs Load first. The recorder is emptied before the solution, so messages holds the text of
    // this run alone; rhs goes in as the loads and comes out as the solution.
    static analysis::PivotCounts SolveCapturing(int n, std::string& messages) {
        build::RecordedMessages().clear();
        analysis::PivotCounts counts = analysis::Solve(n, rhs, build::RecordMessage);
        messages = build::RecordedMessages();
        return counts;
    }
};

// Numbers that follow each occurrence of key in the message text.
std::vector<int> NumbersAfter(const std::string& text, const std::string& key,
                              const std::string& skipIfPrecededBy = "") {
    std::vector<int> numbers;
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        // The size test keeps the unsigned subtraction from wrapping when the key stands near the
        // start of the text.
        if (!skipIfPrecededBy.empty() && at >= skipIfPrecededBy.size() &&
            text.compare(at - skipIfPrecededBy.size(), skipIfPrecededBy.size(), skipIfPrecededBy) ==
                0)
            continue;
        // atoi passes over the padding blanks of the number and stops at the first character that
        // is not a digit.
        numbers.push_back(std::atoi(text.c_str() + at + key.size()));
    }
    return numbers;
}

// A banded system with zeros inside the band and some fill.
void MakeSystem(int n, std::vector<double>& K, std::vector<double>& b) {
    K.assign(static_cast<size_t>(n) * n, 0.0);
    b.assign(n, 0.0);
    // A fixed seed makes the system the same on each call and in each run.
    unsigned seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % 1000 / 1000.0;
    };
    for (int i = 0; i < n; ++i) {
        for (int j = std::max(0, i - 7); j <= std::min(n - 1, i + 7); ++j) {
            // The diagonal is exempt and draws no number here. A pair off the diagonal is visited
            // twice, as (i, j) and as (j, i), and stays zero only when both visits skip it.
            if (i != j && next() < 0.3) continue;
            double v = next() - 0.5;
            // Adding to both halves keeps K symmetric; on the diagonal v is added twice.
            K[i * n + j] += v;
            K[j * n + i] += v;
        }
        // Makes the diagonal dominant: it is at least 20 - 1 = 19, while the at most 14 other
        // entries of a row are each no larger than 1, so no pivot comes near zero.
        K[i * n + i] += 20;
        b[i] = next() * 10 - 5;
    }
}

}  // namespace

TEST_F(Solver, OneEquation) {
    Load(1, {4.0}, {8.0});
    std::string messages;
    EXPECT_EQ(SolveCapturing(1, messages).replaced, 0);
    EXPECT_EQ(rhs[1], 2.0);
    // Progress covers rows 1 to n - 1, which leaves none for a single equation.
    EXPECT_EQ(messages.find("Уравнение"), std::string::npos);
}

TEST_F(Solver, SmallSystemMatchesClosedForm) {
    // [[2,1,0],[1,3,1],[0,1,4]] x = [3,5,5] -> x = (1,1,1)
    Load(3, {2, 1, 0, 1, 3, 1, 0, 1, 4}, {3, 5, 5});
    std::string messages;
    EXPECT_EQ(SolveCapturing(3, messages).replaced, 0);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(rhs[i], 1.0, 1e-15) << i;
}

TEST_F(Solver, ZeroPivotIsReplacedAndReported) {
    Load(2, {0, 1, 1, 1}, {1, 2});
    std::string messages;
    analysis::PivotCounts counts = SolveCapturing(2, messages);
    EXPECT_EQ(counts.replaced, 1);
    EXPECT_EQ(counts.singular, 1);  // a load on the equation without stiffness
    EXPECT_TRUE(build::Has(messages, " Уравнение      1 Уравнений      2"));
    EXPECT_TRUE(build::Has(messages, " Деление на нуль - система не имеет решения"));
    // Pivot 1.0E-5: row 1 becomes (1e-5, 1e5 | 1e5), row 2 (.., -99999 | -99998).
    EXPECT_DOUBLE_EQ(rhs[2], -99998.0 / -99999.0);
    // x1 = 1e5 - 1e5 * x2 is a small difference of two numbers near 1e5, so about five digits are
    // lost and the tolerance is wider than for x2.
    EXPECT_NEAR(rhs[1], 1e5 / 99999, 1e-9);
    // The store now holds the eliminated row, the assembled 1 divided by the pivot 1.0E-5.
    double k12 = 0;
    analysis::GetEntry(1, 2, k12);
    EXPECT_DOUBLE_EQ(k12, 1.0E5);
}

// A pivot is zero when it is negligible against the diagonal its equation
// had as assembled, whatever the units: the end of a rod at an angle, free
// across the rod, keeps only rounding of its second equation. An equation
// without stiffness and without load is a note, not a singular system.
TEST_F(Solver, NegligiblePivotsAgainstTheOriginalDiagonal) {
    // The 2 x 2 block of such a rod is singular: its second pivot is s*s - (c*s)^2 / (c*c), zero
    // but for rounding. The load 1 on the first equation leaves -s/c, about -0.31, on the second,
    // hence one singular equation.
    const double c = std::cos(0.3), s = std::sin(0.3);
    struct Case {
        const char* what;
        double scale;
        std::vector<double> K, b;
        int replaced, singular;
    } cases[] = {
        {"stiff and well posed", 1e9, {2, -1, 0, -1, 2, -1, 0, -1, 1}, {0, 0, 1}, 0, 0},
        {"soft and well posed", 1e-9, {2, -1, 0, -1, 2, -1, 0, -1, 1}, {0, 0, 1}, 0, 0},
        {"rod end free across the rod",
         3e5,
         {c * c, c * s, 0, c * s, s * s, 0, 0, 0, 1},
         {1, 0, 0},
         1,
         1},
        {"empty equation, no load", 1, {2, 0, -1, 0, 0, 0, -1, 0, 2}, {1, 0, 1}, 1, 0},
        {"empty equation with a load", 1, {2, 0, -1, 0, 0, 0, -1, 0, 2}, {1, 3, 1}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> K = c.K;
        // Only the stiffness is scaled, not the loads. The displacements change inversely, and the
        // residual below stays in units of load, so one tolerance serves 1e9 and 1e-9 alike.
        for (double& v : K) v *= c.scale;
        Load(3, K, c.b);
        std::string messages;
        analysis::PivotCounts counts = SolveCapturing(3, messages);
        EXPECT_EQ(counts.replaced, c.replaced);
        EXPECT_EQ(counts.singular, c.singular);
        EXPECT_EQ(build::Has(messages, " Деление на нуль"), c.replaced > 0);
        // With a singular equation there is no solution to substitute. The empty equation without
        // load does pass: its unknown comes out as 0, and the other two give 1 and 1.
        if (c.singular == 0)
            for (int i = 0; i < 3; ++i) {
                double sum = 0;
                for (int j = 0; j < 3; ++j) sum += K[i * 3 + j] * rhs[j + 1];
                EXPECT_NEAR(sum, c.b[i], 1e-12) << i;
            }
    }
}

// After the elimination the store solves the same system for another
// right-hand side.
TEST_F(Solver, TheEliminatedSystemSolvesAgain) {
    const int n = 40;
    std::vector<double> K, b;
    MakeSystem(n, K, b);
    Load(n, K, b);
    std::string messages;
    SolveCapturing(n, messages);
    std::vector<double> first = rhs, again(n + 1, 0.0);
    // rhs already holds the solution, so the loads are taken from b again. Being the same loads,
    // they must lead back to the first solution.
    for (int i = 1; i <= n; ++i) again[i] = b[i - 1];
    analysis::SolveAgain(n, again);
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(again[i], first[i], 1e-13 * std::fabs(first[i])) << i;
}

TEST_F(Solver, ProgressEveryStepPlusOneRows) {
    const int n = 250;
    std::vector<double> K(n * n, 0.0);
    std::vector<double> b(n, 1.0);
    for (int i = 0; i < n; ++i) K[i * n + i] = 2;
    Load(n, K, b);
    std::string messages;
    SolveCapturing(n, messages);
    // The forward key also occurs inside the backward messages, which is why those preceded by
    // "Обратный ход." are left out.
    std::vector<int> forward = NumbersAfter(messages, " Уравнение ", "Обратный ход.");
    std::vector<int> backward = NumbersAfter(messages, "Обратный ход. Уравнение ");
    std::vector<int> expectedForward, expectedBackward;
    // Every third row: forward 1, 4, ..., 247, and backward 250, 247, ..., 4.
    for (int i = 1; i <= n - 1; i += 3) expectedForward.push_back(i);
    for (int m = 1; m <= n - 1; m += 3) expectedBackward.push_back(n - m + 1);
    EXPECT_EQ(forward, expectedForward);
    EXPECT_EQ(backward, expectedBackward);
    EXPECT_EQ(rhs[n], 0.5);
}

// The same system with all entries in memory and with most of them in
// MAT.TMP must give bit-identical results.
TEST_F(Solver, DiskAndMemoryGiveIdenticalResults) {
    const int n = 300;
    std::vector<double> K, b;
    MakeSystem(n, K, b);
    std::string messages;
    Load(n, K, b);
    SolveCapturing(n, messages);
    std::vector<double> inMemory = rhs;
    // The eliminated matrix is kept too, since the second run overwrites the store.
    std::vector<double> factorMemory(n * n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) analysis::GetEntry(i, j, factorMemory[(i - 1) * n + j - 1]);
    ASSERT_FALSE(std::filesystem::exists(testsupport::RunFile("MAT.TMP")));

    // One block holds 16379 of the 90000 entries, so the rest must go to the file. The block count
    // has to change before Load sizes the matrix.
    UseBlocks(1);
    Load(n, K, b);
    ASSERT_TRUE(std::filesystem::exists(testsupport::RunFile("MAT.TMP")));
    SolveCapturing(n, messages);
    EXPECT_FALSE(model::StoreFailed());
    // Bytes are compared, not values, so even 0.0 against -0.0 counts as a difference.
    EXPECT_EQ(std::memcmp(inMemory.data(), rhs.data(), rhs.size() * sizeof(double)), 0);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            double v = 0;
            analysis::GetEntry(i, j, v);
            ASSERT_EQ(std::memcmp(&v, &factorMemory[(i - 1) * n + j - 1], sizeof v), 0)
                << i << " " << j;
        }
    }
    // And the solution solves the system.
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (int j = 0; j < n; ++j) sum += K[i * n + j] * inMemory[j + 1];
        EXPECT_NEAR(sum, b[i], 1e-12) << i;
    }
}

// The blocks and their bytes go to the sink the caller gives, row 1 then
// row 0 of the panel.
TEST_F(Solver, AllocationReportsThroughTheCallersSink) {
    build::RecordedMessages().clear();
    analysis::AllocateMatrixMemory(build::RecordMessage, 3);
    EXPECT_EQ(analysis::MatrixBlockCount(), 3);
    // 49139 entries of 8 bytes are the 393112 bytes expected in the message below.
    EXPECT_EQ(analysis::MatrixCapacity(), 16380L * 3 - 1);
    const std::string& messages = build::RecordedMessages();
    size_t free = messages.find(" Свободно ");
    size_t blocks = messages.find("   3 Выделено   393112 Свободно ");
    EXPECT_EQ(free, 0u) << messages;
    EXPECT_NE(blocks, std::string::npos) << messages;
}

TEST_F(Solver, MatrixOneEntryBeyondCapacity) {
    long capacity = analysis::MatrixCapacity();
    EXPECT_EQ(capacity, 16380L * kBlocks - 1);
    build::RecordedMessages().clear();
    // One entry more than memory holds is the smallest matrix that needs the file: 262080 entries,
    // of which 262079 stay in memory.
    analysis::SizeMatrix(capacity + 1, build::RecordMessage);
    std::string messages = build::RecordedMessages();
    EXPECT_TRUE(build::Has(messages, " Объем матрицы   262080")) << messages;
    EXPECT_TRUE(build::Has(messages, std::string(" В основной памяти       ") + "  262079" + " " +
                                         " 2096632" + "байт"))
        << messages;
    EXPECT_TRUE(build::Has(messages, std::string(" На диске                ") + "       2" + " " +
                                         "      16" + "байт"))
        << messages;
    // File records 0 (never used) and 1 (entry capacity + 1, which is also entry n).
    EXPECT_EQ(std::filesystem::file_size(testsupport::RunFile("MAT.TMP")), 16u);
    // The 7 shows that the read really stores a value: an entry not yet written reads as 0.
    double v = 7;
    analysis::MAT_GET(capacity + 1, v);
    EXPECT_EQ(v, 0.0);
    analysis::MAT_PUT(capacity + 1, 2.5);
    analysis::MAT_GET(capacity + 1, v);
    EXPECT_EQ(v, 2.5);
    EXPECT_FALSE(model::StoreFailed());
}

TEST_F(Solver, ImpossibleIndicesAreReportedNotObeyed) {
    long capacity = analysis::MatrixCapacity();
    struct Case {
        int64_t p;
        const char* message;
    } cases[] = {
        {0, "MAT_GET-"}, {-5, "MAT_GET-"}, {capacity + 1, "MAT_GET-"},  // no file yet
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the failure of one index cannot pass for that of the
        // next.
        model::ClearStoreError();
        double v = 7;
        testing::internal::CaptureStderr();
        analysis::MAT_GET(c.p, v);
        std::string messages = testing::internal::GetCapturedStderr();
        // A failed read leaves the caller's variable as it was.
        EXPECT_EQ(v, 7) << c.p;
        EXPECT_TRUE(model::StoreFailed()) << c.p;
        EXPECT_TRUE(build::Has(messages, c.message)) << c.p;
    }
    // Past the end of MAT.TMP.
    testing::internal::CaptureStderr();
    // The file now ends with entry capacity + 3, so the read of capacity + 4 is the first one past
    // it. The error flag is cleared after the sizing, so the failure checked below can come only
    // from that read.
    analysis::SizeMatrix(capacity + 3, analysis::NoMessages);
    model::ClearStoreError();
    double v = 7;
    analysis::MAT_GET(capacity + 4, v);
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(model::StoreFailed());
    EXPECT_TRUE(build::Has(messages, "MAT_GET-Чтение файла"));
    EXPECT_EQ(v, 7);
}
