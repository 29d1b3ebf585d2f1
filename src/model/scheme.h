// The structural scheme: scheme-wide values, node, element and support
// records (kept in the paged record stores), materials and section types.
// Records are read and put by value (ReadNode, PutNode and their siblings);
// the stores report their failures under the operation names UZEL_GET,
// UZEL_PUT, ELEM_GET, ELEM_PUT, OPOR_GET and OPOR_PUT.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/parallel.h"
#include "model/case_table.h"

namespace model {

struct NodeRecord {  // 80 bytes, also the record of UZEL.TMP
    int32_t mark = 0;
    float X = 0, Y = 0, Z = 0;
    float PX = 0, PY = 0, PZ = 0;
    float reserved1[3] = {0, 0, 0};
    float UX = 0, UY = 0, UZ = 0;
    float reserved2[3] = {0, 0, 0};
    float zero1 = 0, zero2 = 0;
    float M0 = 0;
    float MM = 0;
};
static_assert(sizeof(NodeRecord) == 80);

// Element types.
constexpr int kRod = 2;
constexpr int kTrianglePlate = 3;
constexpr int kQuadPlate = 4;
constexpr int kSolid = 5;  // four-node tetrahedron
inline bool IsPlate(int type) { return type == kTrianglePlate || type == kQuadPlate; }

struct ElementRecord {  // 108 bytes, also the record of ELEM.TMP
    int32_t type = 0;   // kRod, kTrianglePlate, kQuadPlate or kSolid
    int32_t nodeCount = 0;
    int32_t material = 0;
    int32_t colour = 0;
    int32_t aux = 0;
    int32_t sectionType = 0;
    int32_t nodes[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // negative: frame hinge
    float F = 0, Jx = 0, Jy = 0, extra1 = 0, Jk = 0, extra2 = 0, extra3 = 0;
    float N = 0, QX = 0, QY = 0, MX = 0, MY = 0, MK = 0;
};
static_assert(sizeof(ElementRecord) == 108);

struct SupportRecord {  // 20 bytes, also the record of OPOR.TMP
    int32_t equation = 0;
    int32_t node = 0;
    int32_t direction = 0;
    float displacement = 0;
    float reaction = 0;
};
static_assert(sizeof(SupportRecord) == 20);

struct SectionTypeEntry {
    int32_t shapeKind = 0;
    int32_t material = 0;
    int32_t colour = 0;
    float d[4] = {0, 0, 0, 0};
    float F = 0, Jx = 0, Jy = 0, Jk = 0;
    float extra1 = 0, extra2 = 0;
    std::string name;  // at most 40 characters, code page 866
};

struct DisplaySettings {
    float stressLimit = 0, diagramScale = 0, forceScale = 0, spare = 0;
    float displacementScale = 0, supportSize = 0;
};

constexpr int kMaxMaterials = 10;
constexpr int kMaxSectionTypes = 20;

struct SchemeData {
    std::string SchemeTitle;  // code page 866
    int NodeCount = 0, ElementCount = 0, SupportCount = 0;
    int MaterialCount = 1;
    int SectionTypeCount = 1;
    int FrameFlag = 0;   // 0 truss, 1 frame
    int DofPerNode = 3;  // 2, 3 or 6
    int PlateMode = 0;   // 0 shear panel, 1 rods, 2 two triangles
    float EdgeRodFactor = 0.4f;
    float DiagonalRodFactor = 0.6f;
    int CurrentMaterial = 1;
    float MomentLoad[3] = {0, 0, 0};  // MX, MY, MZ (scheme-wide)
    float Rotation[3] = {0, 0, 0};    // AX, AY, AZ (scheme-wide)
    float DefaultShapeDimension = 40;
    DisplaySettings Display;
    float Materials[kMaxMaterials + 1] = {0, 200000, 72000, 110000, 10000, 20000, 0, 0, 0, 0, 0};
    SectionTypeEntry SectionTypes[kMaxSectionTypes + 1];
    LoadCaseTable LoadCases;  // model/load_cases.h
};
extern SchemeData Scheme;

// The kind of scheme: the pair (FrameFlag, DofPerNode). Only the first
// three have element formulations; the space frame is carried through
// files but not analysed.
enum class SchemeKind { PlaneTruss, SpaceTruss, PlaneFrame, SpaceFrame, Other };
SchemeKind KindOf(int frameFlag, int dofPerNode);
SchemeKind CurrentSchemeKind();  // of Scheme
inline bool IsTrussKind(SchemeKind kind) {
    return kind == SchemeKind::PlaneTruss || kind == SchemeKind::SpaceTruss;
}

// Every element of a scheme in one array (element e at e - 1), as the
// analysis and the files hold them: the array's pages are touched on
// several threads when it is made.
using ElementTable = base::LargeVector<ElementRecord>;

// Records by value. A record that cannot be read (the store failed,
// reported once) comes back as a default record. Code that changes a
// record and puts it back reads it with ReadXxx, which says whether the
// read worked: a default record must never be put back over the real one.
// An element is read with the fetch rules: unused node slots 0, the values
// of its section type (area, inertias, material, and the colour when it has
// none of its own), no inertias for a plate; it is put with unused slots
// and plate inertias cleared.
bool ReadNode(int i, NodeRecord& node);
bool ReadElement(int i, ElementRecord& element, float shape[4] = nullptr);
bool ReadSupport(int i, SupportRecord& support);
NodeRecord Node(int i);
void PutNode(int i, const NodeRecord& node);
// shape (when given) receives the section's shape dimensions d1..d4.
ElementRecord Element(int i, float shape[4] = nullptr);
void PutElement(int i, const ElementRecord& element);
SupportRecord Support(int i);
void PutSupport(int i, const SupportRecord& support);  // the equation is recomputed

// Records first .. first + count - 1 in one pass over their store, as
// Node, Element (the fetch rules applied; shapes, when given, receives
// d1..d4 of each) and Support give them one by one; false when the store
// failed (reported). The put operations apply the rules of PutNode,
// PutElement and PutSupport.
bool ReadNodes(int first, int count, NodeRecord* nodes);
bool ReadElements(int first, int count, ElementRecord* elements, float (*shapes)[4] = nullptr);
bool ReadSupports(int first, int count, SupportRecord* supports);
void PutNodes(int first, int count, const NodeRecord* nodes);
void PutElements(int first, int count, const ElementRecord* elements);
void PutSupports(int first, int count, const SupportRecord* supports);

void GetEquationValue(int k, float& value);
void PutEquationValue(int k, float value);

// Start values of the scheme (empty space truss, built-in tables). Also
// closes the overflow files of the record stores (they are left on disk):
// with every count at 0 no record of them is needed, and the next record
// beyond the in-memory limits creates its file anew.
void InitScheme();

// Highest record index each store keeps in memory; records beyond go to
// UZEL.TMP, ELEM.TMP and OPOR.TMP in the run directory.
constexpr int kNodeMemoryLimit = 505;
constexpr int kElementMemoryLimit = 1000;
constexpr int kSupportMemoryLimit = 10;

// The scheme stores' part of the store status (base/store_status.h): set
// when an overflow file fails (cannot be created, read or written, or a
// record is read that was never written) or an index is negative. The
// failure is reported once; callers of long operations check it and end in
// order. Clear it before such an operation.
bool StoreFailed();
void ClearStoreError();

// Tests only: the page size and the number of cached pages of the three
// stores' overflow files from the next InitScheme on (0, 0: the defaults),
// so that a small scheme can exercise page write-backs.
void SetStorePaging(int pageRecords, int pageSlots);

// A copy of the whole scheme (the scheme-wide values and every record in
// use), taken before a command replaces the scheme, so that a failure half
// way can put it back. Take returns false (reported) when a store fails.
struct SchemeSnapshot {
    SchemeData scheme;
    std::vector<NodeRecord> nodes;  // raw records 1..count at [0..count-1]
    std::vector<ElementRecord> elements;
    std::vector<SupportRecord> supports;
};
bool TakeSnapshot(SchemeSnapshot& snapshot);
// Writes everything back; false (reported) when a store fails again.
bool RestoreSnapshot(const SchemeSnapshot& snapshot);

// The fields an analysis writes: node marks and displacements, element
// forces, support reactions. Kept before an analysis so that one that
// fails half way leaves the former values.
struct ResultsSnapshot {
    struct NodeValues {
        int32_t mark;
        float UX, UY, UZ;
    };
    struct ElementForces {
        float N, QX, QY, MX, MY, MK;
    };
    std::vector<NodeValues> nodes;
    std::vector<ElementForces> elements;
    std::vector<float> reactions;
};
// fetched, when given, receives every element as Element gives it, from
// the same pass over the element store.
bool TakeResults(ResultsSnapshot& snapshot, ElementTable* fetched = nullptr);
bool RestoreResults(const ResultsSnapshot& snapshot);

// Material numbers 1..MaterialCount (at most kMaxMaterials) are valid.
bool MaterialInRange(int material);
// Modulus E of a material, 0 for a number outside the table.
float MaterialModulus(int material);
// Section-type numbers 0..SectionTypeCount (at most kMaxSectionTypes) are valid.
bool SectionTypeInRange(int sectionType);

}  // namespace model
