#include "model/scheme.h"

#include <climits>
#include <cstdint>

#include "base/text.h"
#include "model/store.h"

namespace model {

SchemeData Scheme;

namespace {

// The three scheme stores. Their in-memory parts live for the whole run.
struct StoreState {
    NodeRecord nodeMemory[kNodeMemoryLimit + 1];
    ElementRecord elementMemory[kElementMemoryLimit + 1];
    SupportRecord supportMemory[kSupportMemoryLimit + 1];
    PagedStore nodes, elements, supports;
    bool ready = false;
    // Pages of 1024 records, 8 pages per store: a walk over a large scheme
    // costs few transfers, and the element loop finds neighbouring nodes in
    // the cache.
    int pageRecords = 1024, pageSlots = 8;
};
StoreState stores;

void SetUpStore(PagedStore& store, const char* getName, const char* putName, int limit,
                void* memory, const char* fileName, int recordSize) {
    store.getName = getName;
    store.putName = putName;
    store.limit = limit;
    store.memory = static_cast<unsigned char*>(memory);
    base::RecordFileClose(store.file);
    base::RecordFileInit(store.file, fileName, recordSize, stores.pageRecords, stores.pageSlots);
}

void SetUpStores() {
    SetUpStore(stores.nodes, "UZEL_GET", "UZEL_PUT", kNodeMemoryLimit, stores.nodeMemory,
               "UZEL.TMP", sizeof(NodeRecord));
    SetUpStore(stores.elements, "ELEM_GET", "ELEM_PUT", kElementMemoryLimit, stores.elementMemory,
               "ELEM.TMP", sizeof(ElementRecord));
    SetUpStore(stores.supports, "OPOR_GET", "OPOR_PUT", kSupportMemoryLimit, stores.supportMemory,
               "OPOR.TMP", sizeof(SupportRecord));
    stores.ready = true;
}

PagedStore& NodeStore() {
    if (!stores.ready) SetUpStores();
    return stores.nodes;
}
PagedStore& ElementStore() {
    if (!stores.ready) SetUpStores();
    return stores.elements;
}
PagedStore& SupportStore() {
    if (!stores.ready) SetUpStores();
    return stores.supports;
}

void ClearUnusedSlots(ElementRecord& e) {
    int count = e.nodeCount < 0 ? 0 : e.nodeCount;
    for (int slot = count; slot < 8; ++slot) e.nodes[slot] = 0;
}

void ClearPlateInertias(ElementRecord& e) {
    if (!IsPlate(e.type)) return;
    e.Jx = e.Jy = e.Jk = 0;
    e.extra1 = e.extra2 = e.extra3 = 0;
}

// The fetch rules: unused node slots 0, the section type's values, no
// inertias for plates. out and shape change only when the record was read.
bool FetchElement(int i, ElementRecord& out, float shape[4]) {
    ElementRecord record;
    if (!StoreGet(ElementStore(), i, &record)) return false;
    ElementRecord e = record;
    ClearUnusedSlots(e);
    int s = record.sectionType;
    // A section number outside the table is left to the scheme check; the
    // element then keeps its own values.
    if (s > 0 && SectionTypeInRange(s)) {
        const SectionTypeEntry& section = Scheme.SectionTypes[s];
        e.F = section.F;
        e.Jx = section.Jx;
        e.Jy = section.Jy;
        e.Jk = section.Jk;
        e.extra1 = section.extra1;
        e.extra2 = section.extra2;
        e.material = section.material;
        if (record.colour == 0) e.colour = section.colour;
        for (int k = 0; k < 4; ++k) shape[k] = section.d[k];
    } else {
        shape[0] = Scheme.DefaultShapeDimension;
        shape[1] = shape[2] = shape[3] = 0;
    }
    ClearPlateInertias(e);
    out = e;
    return true;
}

// An equation that does not fit is stored as 0, which the analysis rejects.
int32_t SupportEquation(const SupportRecord& s) {
    int64_t q = (static_cast<int64_t>(s.node) - 1) * Scheme.DofPerNode + s.direction;
    return (q < INT_MIN || q > INT_MAX) ? 0 : static_cast<int32_t>(q);
}

}  // namespace

void FlushStores() {
    StoreFileFlush(NodeStore().file, "UZEL_PUT");
    StoreFileFlush(ElementStore().file, "ELEM_PUT");
    StoreFileFlush(SupportStore().file, "OPOR_PUT");
}

void SetStorePaging(int pageRecords, int pageSlots) {
    bool defaults = pageRecords < 1 || pageSlots < 1;
    stores.pageRecords = defaults ? 1024 : pageRecords;
    stores.pageSlots = defaults ? 8 : pageSlots;
}

void InitScheme() {
    Scheme = SchemeData{};
    SectionTypeEntry& pipe = Scheme.SectionTypes[1];
    pipe.name = base::cp866("Труба");
    pipe.shapeKind = 0;
    pipe.d[0] = 20;
    pipe.d[1] = 2;
    Scheme.SectionTypeCount = 1;
    SetUpStores();
    ClearStoreError();
}

SchemeKind KindOf(int frameFlag, int dofPerNode) {
    if (frameFlag == 0 && dofPerNode == 2) return SchemeKind::PlaneTruss;
    if (frameFlag == 0 && dofPerNode == 3) return SchemeKind::SpaceTruss;
    if (frameFlag == 1 && dofPerNode == 3) return SchemeKind::PlaneFrame;
    if (frameFlag == 1 && dofPerNode == 6) return SchemeKind::SpaceFrame;
    return SchemeKind::Other;
}

SchemeKind CurrentSchemeKind() { return KindOf(Scheme.FrameFlag, Scheme.DofPerNode); }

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

bool ReadNode(int i, NodeRecord& node) { return StoreGet(NodeStore(), i, &node); }

bool ReadElement(int i, ElementRecord& element, float shape[4]) {
    float unused[4];
    return FetchElement(i, element, shape ? shape : unused);
}

bool ReadSupport(int i, SupportRecord& support) { return StoreGet(SupportStore(), i, &support); }

NodeRecord Node(int i) {
    NodeRecord node;
    ReadNode(i, node);
    return node;
}

void PutNode(int i, const NodeRecord& node) { StorePut(NodeStore(), i, &node); }

ElementRecord Element(int i, float shape[4]) {
    ElementRecord element;
    ReadElement(i, element, shape);
    return element;
}

void PutElement(int i, const ElementRecord& element) {
    ElementRecord e = element;
    ClearUnusedSlots(e);
    ClearPlateInertias(e);
    StorePut(ElementStore(), i, &e);
}

SupportRecord Support(int i) {
    SupportRecord support;
    ReadSupport(i, support);
    return support;
}

void PutSupport(int i, const SupportRecord& support) {
    SupportRecord s = support;
    s.equation = SupportEquation(s);
    StorePut(SupportStore(), i, &s);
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
    NodeRecord record;
    if (!StoreGet(NodeStore(), node, &record)) return;
    value = *DisplacementField(record, dof);
}

void PutEquationValue(int k, float value) {
    int node, dof;
    if (!EquationPlace(k, node, dof)) return;
    NodeRecord record;
    if (!StoreGet(NodeStore(), node, &record)) return;
    *DisplacementField(record, dof) = value;
    StorePut(NodeStore(), node, &record);
}

// ---- Snapshots. Raw records, without the fetch and store rules, so that a
// restore puts back exactly what was there.

template <typename Record>
static bool ReadAll(PagedStore& store, int count, std::vector<Record>& out) {
    out.resize(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 1; i <= count && !StoreFailed(); ++i) StoreGet(store, i, &out[i - 1]);
    return !StoreFailed();
}

template <typename Record>
static void WriteAll(PagedStore& store, const std::vector<Record>& records) {
    for (size_t i = 0; i < records.size() && !StoreFailed(); ++i)
        StorePut(store, static_cast<int>(i) + 1, &records[i]);
}

bool TakeSnapshot(SchemeSnapshot& snapshot) {
    snapshot.scheme = Scheme;
    return ReadAll(NodeStore(), Scheme.NodeCount, snapshot.nodes) &&
           ReadAll(ElementStore(), Scheme.ElementCount, snapshot.elements) &&
           ReadAll(SupportStore(), Scheme.SupportCount, snapshot.supports);
}

bool RestoreSnapshot(const SchemeSnapshot& snapshot) {
    ClearStoreError();
    WriteAll(NodeStore(), snapshot.nodes);
    WriteAll(ElementStore(), snapshot.elements);
    WriteAll(SupportStore(), snapshot.supports);
    Scheme = snapshot.scheme;
    return !StoreFailed();
}

bool TakeResults(ResultsSnapshot& snapshot) {
    snapshot.nodes.clear();
    snapshot.elements.clear();
    snapshot.reactions.clear();
    for (int i = 1; i <= Scheme.NodeCount && !StoreFailed(); ++i) {
        NodeRecord n = Node(i);
        snapshot.nodes.push_back({n.mark, n.UX, n.UY, n.UZ});
    }
    for (int i = 1; i <= Scheme.ElementCount && !StoreFailed(); ++i) {
        ElementRecord e;
        StoreGet(ElementStore(), i, &e);
        snapshot.elements.push_back({e.N, e.QX, e.QY, e.MX, e.MY, e.MK});
    }
    for (int i = 1; i <= Scheme.SupportCount && !StoreFailed(); ++i)
        snapshot.reactions.push_back(Support(i).reaction);
    return !StoreFailed();
}

bool RestoreResults(const ResultsSnapshot& snapshot) {
    ClearStoreError();
    for (size_t i = 0; i < snapshot.nodes.size() && !StoreFailed(); ++i) {
        int index = static_cast<int>(i) + 1;
        NodeRecord n;
        if (!ReadNode(index, n)) break;
        const ResultsSnapshot::NodeValues& v = snapshot.nodes[i];
        n.mark = v.mark;
        n.UX = v.UX;
        n.UY = v.UY;
        n.UZ = v.UZ;
        PutNode(index, n);
    }
    for (size_t i = 0; i < snapshot.elements.size() && !StoreFailed(); ++i) {
        int index = static_cast<int>(i) + 1;
        ElementRecord e;
        if (!StoreGet(ElementStore(), index, &e)) break;
        const ResultsSnapshot::ElementForces& f = snapshot.elements[i];
        e.N = f.N;
        e.QX = f.QX;
        e.QY = f.QY;
        e.MX = f.MX;
        e.MY = f.MY;
        e.MK = f.MK;
        StorePut(ElementStore(), index, &e);
    }
    for (size_t i = 0; i < snapshot.reactions.size() && !StoreFailed(); ++i) {
        int index = static_cast<int>(i) + 1;
        SupportRecord s;
        if (!StoreGet(SupportStore(), index, &s)) break;
        s.reaction = snapshot.reactions[i];
        StorePut(SupportStore(), index, &s);
    }
    return !StoreFailed();
}

}  // namespace model
