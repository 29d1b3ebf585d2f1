#include "model/scheme.h"

#include <climits>
#include <cstdint>

#include "base/text.h"
#include "model/store.h"

namespace model {

SchemeData Scheme;
NodeRecord CurNode;
ElementRecord CurElem;
float CurShape[4] = {0, 0, 0, 0};
SupportRecord CurSupport;

// The in-memory parts of the three stores live for the whole run.
static NodeRecord nodeMemory[kNodeMemoryLimit + 1];
static ElementRecord elementMemory[kElementMemoryLimit + 1];
static SupportRecord supportMemory[kSupportMemoryLimit + 1];

static PagedStore nodeStore, elementStore, supportStore;
static bool storesReady = false;

// Pages of 1024 records, 8 pages per store: a walk over a large scheme costs
// few transfers, and the element loop finds neighbouring nodes in the cache.
static void SetUpStore(PagedStore& store, const char* getName, const char* putName, int limit,
                       void* memory, const char* fileName, int recordSize) {
    store.getName = getName;
    store.putName = putName;
    store.limit = limit;
    store.memory = static_cast<unsigned char*>(memory);
    base::RecordFileClose(store.file);
    base::RecordFileInit(store.file, fileName, recordSize, 1024, 8);
}

static void SetUpStores() {
    SetUpStore(nodeStore, "UZEL_GET", "UZEL_PUT", kNodeMemoryLimit, nodeMemory, "UZEL.TMP",
               sizeof(NodeRecord));
    SetUpStore(elementStore, "ELEM_GET", "ELEM_PUT", kElementMemoryLimit, elementMemory, "ELEM.TMP",
               sizeof(ElementRecord));
    SetUpStore(supportStore, "OPOR_GET", "OPOR_PUT", kSupportMemoryLimit, supportMemory, "OPOR.TMP",
               sizeof(SupportRecord));
    storesReady = true;
}

static void EnsureStores() {
    if (!storesReady) SetUpStores();
}

void FlushStores() {
    EnsureStores();
    StoreFileFlush(nodeStore.file, "UZEL_PUT");
    StoreFileFlush(elementStore.file, "ELEM_PUT");
    StoreFileFlush(supportStore.file, "OPOR_PUT");
}

void InitScheme() {
    Scheme = SchemeData{};
    SectionTypeEntry& pipe = Scheme.SectionTypes[1];
    pipe.name = base::cp866("Труба");
    pipe.shapeKind = 0;
    pipe.d[0] = 20;
    pipe.d[1] = 2;
    Scheme.SectionTypeCount = 1;
    CurNode = NodeRecord{};
    CurElem = ElementRecord{};
    for (float& d : CurShape) d = 0;
    CurSupport = SupportRecord{};
    SetUpStores();
    ClearStoreError();
}

void UZEL_GET(int i) {
    EnsureStores();
    StoreGet(nodeStore, i, &CurNode);
}

void UZEL_PUT(int i) {
    EnsureStores();
    StorePut(nodeStore, i, &CurNode);
}

bool MaterialInRange(int material) {
    return material >= 1 && material <= Scheme.MaterialCount && material <= kMaxMaterials;
}

float MaterialModulus(int material) {
    return MaterialInRange(material) ? Scheme.Materials[material] : 0.0f;
}

bool SectionTypeInRange(int sectionType) {
    return sectionType >= 0 && sectionType <= Scheme.SectionTypeCount &&
           sectionType <= kMaxSectionTypes;
}

SchemeKind KindOf(int frameFlag, int dofPerNode) {
    if (frameFlag == 0 && dofPerNode == 2) return SchemeKind::PlaneTruss;
    if (frameFlag == 0 && dofPerNode == 3) return SchemeKind::SpaceTruss;
    if (frameFlag == 1 && dofPerNode == 3) return SchemeKind::PlaneFrame;
    if (frameFlag == 1 && dofPerNode == 6) return SchemeKind::SpaceFrame;
    return SchemeKind::Other;
}

SchemeKind CurrentSchemeKind() { return KindOf(Scheme.FrameFlag, Scheme.DofPerNode); }

static void ClearUnusedSlots(ElementRecord& e) {
    int count = e.nodeCount < 0 ? 0 : e.nodeCount;
    for (int slot = count; slot < 8; ++slot) e.nodes[slot] = 0;
}

static void ClearPlateInertias(ElementRecord& e) {
    if (!IsPlate(e.type)) return;
    e.Jx = e.Jy = e.Jk = 0;
    e.extra1 = e.extra2 = e.extra3 = 0;
}

void ELEM_GET(int i) {
    EnsureStores();
    ElementRecord record;
    if (!StoreGet(elementStore, i, &record)) return;
    CurElem = record;
    ClearUnusedSlots(CurElem);
    int s = record.sectionType;
    // A section number outside the table is left to the scheme check; the
    // element then keeps its own values.
    if (s > 0 && SectionTypeInRange(s)) {
        const SectionTypeEntry& section = Scheme.SectionTypes[s];
        CurElem.F = section.F;
        CurElem.Jx = section.Jx;
        CurElem.Jy = section.Jy;
        CurElem.Jk = section.Jk;
        CurElem.extra1 = section.extra1;
        CurElem.extra2 = section.extra2;
        CurElem.material = section.material;
        if (record.colour == 0) CurElem.colour = section.colour;
        for (int k = 0; k < 4; ++k) CurShape[k] = section.d[k];
    } else {
        CurShape[0] = Scheme.DefaultShapeDimension;
        CurShape[1] = CurShape[2] = CurShape[3] = 0;
    }
    ClearPlateInertias(CurElem);
}

void ELEM_PUT(int i) {
    EnsureStores();
    ClearUnusedSlots(CurElem);
    ClearPlateInertias(CurElem);
    StorePut(elementStore, i, &CurElem);
}

void OPOR_GET(int i) {
    EnsureStores();
    StoreGet(supportStore, i, &CurSupport);
}

void OPOR_PUT(int i) {
    EnsureStores();
    int64_t q =
        (static_cast<int64_t>(CurSupport.node) - 1) * Scheme.DofPerNode + CurSupport.direction;
    // An equation that does not fit is stored as 0, which the analysis rejects.
    CurSupport.equation = (q < INT_MIN || q > INT_MAX) ? 0 : static_cast<int32_t>(q);
    StorePut(supportStore, i, &CurSupport);
}

// Node and degree of freedom (1..3) of equation k; false when the equation
// has no place in a node record.
static bool EquationPlace(int k, int& node, int& dof) {
    int perNode = Scheme.DofPerNode;
    if (k < 1 || perNode < 1) return false;
    node = (k - 1) / perNode + 1;
    dof = (k - 1) % perNode + 1;
    return dof <= 3;
}

static float* DisplacementField(NodeRecord& node, int dof) {
    return dof == 1 ? &node.UX : dof == 2 ? &node.UY : &node.UZ;
}

void GetEquationValue(int k, float& value) {
    int node, dof;
    if (!EquationPlace(k, node, dof)) return;
    EnsureStores();
    NodeRecord record;
    if (!StoreGet(nodeStore, node, &record)) return;
    value = *DisplacementField(record, dof);
}

void PutEquationValue(int k, float value) {
    int node, dof;
    if (!EquationPlace(k, node, dof)) return;
    EnsureStores();
    NodeRecord record;
    if (!StoreGet(nodeStore, node, &record)) return;
    *DisplacementField(record, dof) = value;
    StorePut(nodeStore, node, &record);
}

}  // namespace model
