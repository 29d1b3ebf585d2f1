// The load cases of a scheme, its combinations and the results of every
// case: the data, kept in the scheme itself (model::Scheme.LoadCases), so
// that a snapshot of the scheme takes them along. load_cases.h and
// case_results.h hold the operations.
//
// The current case lives where a scheme's loads always lived: in the node
// records (PX, PY, PZ) and the support records (imposed displacement). The
// other cases keep their loads here, as lists of what is not zero; a case
// that becomes current brings its loads into the records and leaves the
// former current case's loads here. A scheme of one case keeps nothing here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace model {

constexpr int kMaxLoadCases = 99;
constexpr int kMaxCombinations = 99;
constexpr size_t kMaxCaseTitle = 40;  // characters of a case title or combination name

struct NodeLoad {
    int32_t node = 0;
    float P[3] = {0, 0, 0};  // PX, PY, PZ (in a plane frame PZ is the moment)
};
struct ImposedDisplacement {
    int32_t support = 0;
    float value = 0;
};

struct LoadCase {
    std::string title;  // code page 866
    // Loads other than zero; empty while the case is current.
    std::vector<NodeLoad> nodeLoads;
    std::vector<ImposedDisplacement> displacements;
};

struct CombinationTerm {
    int loadCase = 0;
    double factor = 0;
};
// A named factored sum of cases; a case appears at most once.
struct Combination {
    std::string name;  // code page 866
    std::vector<CombinationTerm> terms;
};

// What one case's analysis gave, in double precision.
struct CaseResult {
    bool singular = false;              // a load without stiffness: meaningless
    std::vector<double> displacements;  // equation k at k - 1
    std::vector<double> reactions;      // support s at s - 1
    std::vector<double> forces;         // forcesPerElement values per element
};

// Element force values, in this order, as many as forcesPerElement: a truss
// has its axial force (shear flow of a plate), a plane frame its axial
// force, shear and moment, a space frame (from an RMP file) all six.
constexpr int kForceN = 0, kForceQX = 1, kForceMX = 2, kForceQY = 3, kForceMY = 4, kForceMK = 5;

// The results of every case of one analysis (or of a file), for the scheme
// as it then was: they stand for it while its counts and kind stay.
struct CaseResults {
    int dofPerNode = 0, nodeCount = 0, elementCount = 0, supportCount = 0;
    int forcesPerElement = 1;
    std::vector<char> computed;     // element e at e - 1 has forces
    std::vector<CaseResult> cases;  // case k at k - 1
};

// What the results records hold: a case, a combination, or the largest or
// smallest of every value over the cases (number 0) or the combinations
// (number 1).
enum class ShownKind { Case, Combination, EnvelopeMax, EnvelopeMin };
struct ResultSelection {
    ShownKind kind = ShownKind::Case;
    int number = 1;
};

struct LoadCaseTable {
    std::vector<LoadCase> cases = std::vector<LoadCase>(1);  // case k at k - 1, at least one
    int current = 1;
    std::vector<Combination> combinations;
    // Shared, never changed once made: a snapshot of the scheme costs a
    // pointer, whatever the size of the results.
    std::shared_ptr<const CaseResults> results;
    ResultSelection shown;
};

}  // namespace model
