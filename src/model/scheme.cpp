/*
 * Holds the scheme in use: the global Scheme with its counts and tables, and three paged stores
 * for nodes, elements and supports. Single and range access pass through StoreGet and StorePut
 * calls, with rules applied on the way: a fetched element takes its section type's values, a
 * stored support gets its equation number. Snapshots go round these rules and copy raw records.
 * The stores set themselves up on first use, and InitScheme sets them up anew. Errors collect in
 * one store error state, which stops the batch loops and stays until ClearStoreError.
 */
#include "model/scheme.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "base/text.h"
#include "model/store.h"

namespace model {

SchemeData Scheme;

namespace {

// The three scheme stores. Their in-memory parts live for the whole run.
struct StoreState {
    // Records are numbered from 1, so the extra slot lets the limit itself be an index.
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

// May be called again for a store in use: the old file is closed before it is described anew. The
// records in memory are not cleared. They are handed over as bytes, so the record types must stay
// plain data.
void SetUpStore(PagedStore& store, const char* getName, const char* putName, int limit,
                void* memory, const char* fileName, int recordSize) {
    store.getName = getName;
    store.putName = putName;
    store.limit = limit;
    store.memory = static_cast<unsigned char*>(memory);
    base::RecordFileClose(store.file);
    base::RecordFileInit(store.file, fileName, recordSize, stores.pageRecords, stores.pageSlots);
}

// The paging values are read here, so a change by SetStorePaging has no effect on the stores until
// this runs again.
void SetUpStores() {
    SetUpStore(stores.nodes, "UZEL_GET", "UZEL_PUT", kNodeMemoryLimit, stores.nodeMemory,
               "UZEL.TMP", sizeof(NodeRecord));
    SetUpStore(stores.elements, "ELEM_GET", "ELEM_PUT", kElementMemoryLimit, stores.elementMemory,
               "ELEM.TMP", sizeof(ElementRecord));
    SetUpStore(stores.supports, "OPOR_GET", "OPOR_PUT", kSupportMemoryLimit, stores.supportMemory,
               "OPOR.TMP", sizeof(SupportRecord));
    stores.ready = true;
}

// Like the two accessors below, sets up all three stores if that has not happened, so code may use
// a store before InitScheme.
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

// With nodeCount 3, slots 3..7 become 0. A negative count clears all eight, a count of 8 or more
// none.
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
// inertias for plates.
ElementRecord Fetched(const ElementRecord& record, float shape[4]) {
    // Works on a copy, so the raw record keeps the element's own values and the snapshots can
    // store it unchanged.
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
        // Colour 0 in the record stands for the section's colour; any other colour of the element
        // wins over it.
        if (record.colour == 0) e.colour = section.colour;
        for (int k = 0; k < 4; ++k) shape[k] = section.d[k];
    } else {
        shape[0] = Scheme.DefaultShapeDimension;
        shape[1] = shape[2] = shape[3] = 0;
    }
    // Must follow the section values, which would otherwise give a plate its inertias back.
    ClearPlateInertias(e);
    return e;
}

// out and shape change only when the record was read.
bool FetchElement(int i, ElementRecord& out, float shape[4]) {
    ElementRecord record;
    if (!StoreGet(ElementStore(), i, &record)) return false;
    out = Fetched(record, shape);
    return true;
}

// Records are put in batches of this many: the rules need a copy.
constexpr int kPutBatch = 4096;

// put(first, n, records) for batches of records [first, first + count)
// changed by rule(record) on their way.
template <typename Record, typename Rule>
void PutInBatches(PagedStore& store, int first, int count, const Record* records, Rule rule) {
    // The rule changes the copy, so the caller's records stay as they are. 10000 records go out as
    // 4096, 4096 and 1808. A store failure ends the loop, and batches already put stay written.
    std::vector<Record> batch;
    for (int done = 0; done < count && !StoreFailed(); done += kPutBatch) {
        int n = std::min(kPutBatch, count - done);
        batch.assign(records + done, records + done + n);
        for (Record& r : batch) rule(r);
        StorePutRange(store, first + done, n, batch.data());
    }
}

// An equation that does not fit is stored as 0, which the analysis rejects.
int32_t SupportEquation(const SupportRecord& s) {
    // Node 5, direction 2 with 3 degrees of freedom per node gives (5 - 1) * 3 + 2 = 14. The
    // 64-bit product lets the range test see a value that would overflow an int.
    int64_t q = (static_cast<int64_t>(s.node) - 1) * Scheme.DofPerNode + s.direction;
    return (q < INT_MIN || q > INT_MAX) ? 0 : static_cast<int32_t>(q);
}

}  // namespace

void FlushStores() {
    StoreFileFlush(NodeStore().file, "UZEL_PUT");
    StoreFileFlush(ElementStore().file, "ELEM_PUT");
    StoreFileFlush(SupportStore().file, "OPOR_PUT");
}

// A value below 1 for either one brings back the defaults for both. Call it before the stores are
// set up, that is before InitScheme or the first access.
void SetStorePaging(int pageRecords, int pageSlots) {
    bool defaults = pageRecords < 1 || pageSlots < 1;
    stores.pageRecords = defaults ? 1024 : pageRecords;
    stores.pageSlots = defaults ? 8 : pageSlots;
}

// A fresh scheme starts with one section type, a pipe. The error state is cleared last, so that
// nothing from the previous scheme or from closing its files makes later calls stop.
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

// Both numbers have to match: 6 degrees of freedom without the frame flag is Other, not a space
// frame.
SchemeKind KindOf(int frameFlag, int dofPerNode) {
    if (frameFlag == 0 && dofPerNode == 2) return SchemeKind::PlaneTruss;
    if (frameFlag == 0 && dofPerNode == 3) return SchemeKind::SpaceTruss;
    if (frameFlag == 1 && dofPerNode == 3) return SchemeKind::PlaneFrame;
    if (frameFlag == 1 && dofPerNode == 6) return SchemeKind::SpaceFrame;
    return SchemeKind::Other;
}

SchemeKind CurrentSchemeKind() { return KindOf(Scheme.FrameFlag, Scheme.DofPerNode); }

// The count alone is not enough: the second limit keeps the index inside the table even if the
// count is larger than the table.
bool MaterialInRange(int material) {
    return material >= 1 && material <= Scheme.MaterialCount && material <= kMaxMaterials;
}

// An unknown material gives modulus 0 instead of a read outside the table.
float MaterialModulus(int material) {
    return MaterialInRange(material) ? Scheme.Materials[material] : 0.0f;
}

// 0 is accepted, as the number of an element without a section type; code that goes on to index
// the table for a section has to exclude it, as Fetched does.
bool SectionTypeInRange(int sectionType) {
    return sectionType >= 0 && sectionType <= Scheme.SectionTypeCount &&
           sectionType <= kMaxSectionTypes;
}

bool ReadNode(int i, NodeRecord& node) { return StoreGet(NodeStore(), i, &node); }

// shape may be null when the caller does not need the section's dimensions.
bool ReadElement(int i, ElementRecord& element, float shape[4]) {
    float unused[4];
    return FetchElement(i, element, shape ? shape : unused);
}

bool ReadSupport(int i, SupportRecord& support) { return StoreGet(SupportStore(), i, &support); }

// The result of the read is dropped here; a caller that must know whether the record was read uses
// ReadNode. The same goes for Element and Support.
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

// The section's values are not taken out again: an element fetched with a section type and put
// back stores them as its own. Code that changes only results therefore uses the results snapshot,
// which works on raw records.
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

// The equation the caller passes is replaced by one computed from Scheme.DofPerNode as it is now.
// After a change of DofPerNode the supports must be put again to get matching numbers.
void PutSupport(int i, const SupportRecord& support) {
    SupportRecord s = support;
    s.equation = SupportEquation(s);
    StorePut(SupportStore(), i, &s);
}

bool ReadNodes(int first, int count, NodeRecord* nodes) {
    return StoreGetRange(NodeStore(), first, count, nodes);
}

// The fetch rules are applied in place after the whole range was read; when the read fails, none
// are applied and the array must not be used.
bool ReadElements(int first, int count, ElementRecord* elements, float (*shapes)[4]) {
    if (!StoreGetRange(ElementStore(), first, count, elements)) return false;
    float unused[4];
    for (int k = 0; k < count; ++k) elements[k] = Fetched(elements[k], shapes ? shapes[k] : unused);
    return true;
}

bool ReadSupports(int first, int count, SupportRecord* supports) {
    return StoreGetRange(SupportStore(), first, count, supports);
}

void PutNodes(int first, int count, const NodeRecord* nodes) {
    StorePutRange(NodeStore(), first, count, nodes);
}

// Must apply the same rules as PutElement, so that the stored record does not depend on which of
// the two was called.
void PutElements(int first, int count, const ElementRecord* elements) {
    PutInBatches(ElementStore(), first, count, elements, [](ElementRecord& e) {
        ClearUnusedSlots(e);
        ClearPlateInertias(e);
    });
}

void PutSupports(int first, int count, const SupportRecord* supports) {
    PutInBatches(SupportStore(), first, count, supports,
                 [](SupportRecord& s) { s.equation = SupportEquation(s); });
}

// Node and degree of freedom (1..3) of equation k; false when the equation
// has no place in a node record.
static bool EquationPlace(int k, int& node, int& dof) {
    int perNode = Scheme.DofPerNode;
    if (k < 1 || perNode < 1) return false;
    // The reverse of SupportEquation: with 3 per node, equation 14 gives node 13 / 3 + 1 = 5 and
    // dof 13 % 3 + 1 = 2. With 6 per node, dofs 4..6 are refused, as a node record has just UX, UY
    // and UZ.
    node = (k - 1) / perNode + 1;
    dof = (k - 1) % perNode + 1;
    return dof <= 3;
}

// Whatever is not 1 or 2 gives UZ, so dof must first have passed EquationPlace.
static float* DisplacementField(NodeRecord& node, int dof) {
    return dof == 1 ? &node.UX : dof == 2 ? &node.UY : &node.UZ;
}

// value is left alone when the equation has no place or the node cannot be read, so the caller
// sets it beforehand.
void GetEquationValue(int k, float& value) {
    int node, dof;
    if (!EquationPlace(k, node, dof)) return;
    NodeRecord record;
    if (!StoreGet(NodeStore(), node, &record)) return;
    value = *DisplacementField(record, dof);
}

// The node is read first so that its coordinates, loads and other displacements survive the put. A
// value without a place is dropped without an error.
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
    // A negative count is read as an empty store. Success is judged by the error state, so an
    // error standing from before also makes this false.
    out.resize(static_cast<size_t>(count > 0 ? count : 0));
    StoreGetRange(store, 1, static_cast<int>(out.size()), out.data());
    return !StoreFailed();
}

template <typename Record>
static void WriteAll(PagedStore& store, const std::vector<Record>& records) {
    StorePutRange(store, 1, static_cast<int>(records.size()), records.data());
}

// visit(index, record) for the raw records 1..count, read in batches; false
// when the store failed.
template <typename Record, typename Visit>
static bool VisitAll(PagedStore& store, int count, Visit visit) {
    std::vector<Record> batch;
    for (int done = 0; done < count && !StoreFailed(); done += kPutBatch) {
        int n = std::min(kPutBatch, count - done);
        batch.resize(static_cast<size_t>(n));
        if (!StoreGetRange(store, done + 1, n, batch.data())) break;
        // The index passed on is the record number, from 1; ChangeAll below passes one from 0.
        for (int k = 0; k < n; ++k) visit(done + 1 + k, batch[k]);
    }
    return !StoreFailed();
}

// change(index, record) for the raw records 1..count, read and written back
// in batches.
template <typename Record, typename Change>
static void ChangeAll(PagedStore& store, int count, Change change) {
    std::vector<Record> batch;
    for (int done = 0; done < count && !StoreFailed(); done += kPutBatch) {
        int n = std::min(kPutBatch, count - done);
        batch.resize(static_cast<size_t>(n));
        if (!StoreGetRange(store, done + 1, n, batch.data())) break;
        // Counted from 0, to index the snapshot vectors directly, while the store range starts at
        // done + 1.
        for (int k = 0; k < n; ++k) change(done + k, batch[k]);
        StorePutRange(store, done + 1, n, batch.data());
    }
}

// Reading stops at the first store that fails, which leaves the snapshot incomplete; it may be
// restored only after a true result.
bool TakeSnapshot(SchemeSnapshot& snapshot) {
    snapshot.scheme = Scheme;
    return ReadAll(NodeStore(), Scheme.NodeCount, snapshot.nodes) &&
           ReadAll(ElementStore(), Scheme.ElementCount, snapshot.elements) &&
           ReadAll(SupportStore(), Scheme.SupportCount, snapshot.supports);
}

// The old error is cleared first so that the result speaks for this restore alone. Support
// equations come back as stored and are not recomputed. Scheme is replaced even when a write
// failed.
bool RestoreSnapshot(const SchemeSnapshot& snapshot) {
    ClearStoreError();
    WriteAll(NodeStore(), snapshot.nodes);
    WriteAll(ElementStore(), snapshot.elements);
    WriteAll(SupportStore(), snapshot.supports);
    Scheme = snapshot.scheme;
    return !StoreFailed();
}

// An error already standing gives false with the three lists empty. With fetched, the same walk
// also fills a table of elements under the fetch rules, which saves reading the element store
// twice.
bool TakeResults(ResultsSnapshot& snapshot, ElementTable* fetched) {
    snapshot.nodes.clear();
    snapshot.elements.clear();
    snapshot.reactions.clear();
    if (StoreFailed()) return false;
    VisitAll<NodeRecord>(NodeStore(), Scheme.NodeCount, [&](int, const NodeRecord& n) {
        snapshot.nodes.push_back({n.mark, n.UX, n.UY, n.UZ});
    });
    if (fetched) {
        fetched->clear();
        fetched->reserve(static_cast<size_t>(std::max(Scheme.ElementCount, 0)));
    }
    float shape[4];
    VisitAll<ElementRecord>(ElementStore(), Scheme.ElementCount, [&](int, const ElementRecord& e) {
        // The forces come from the raw record; the section type does not touch them.
        snapshot.elements.push_back({e.N, e.QX, e.QY, e.MX, e.MY, e.MK});
        if (fetched) fetched->push_back(Fetched(e, shape));
    });
    VisitAll<SupportRecord>(SupportStore(), Scheme.SupportCount, [&](int, const SupportRecord& s) {
        snapshot.reactions.push_back(s.reaction);
    });
    return !StoreFailed();
}

// Changes the result fields and leaves geometry, loads and sections alone. The lengths come from
// the snapshot, not from Scheme, so it must belong to a scheme with the same numbering.
bool RestoreResults(const ResultsSnapshot& snapshot) {
    // Needed before the walks: ChangeAll does nothing while an error stands.
    ClearStoreError();
    ChangeAll<NodeRecord>(NodeStore(), static_cast<int>(snapshot.nodes.size()),
                          [&](size_t i, NodeRecord& n) {
                              const ResultsSnapshot::NodeValues& v = snapshot.nodes[i];
                              n.mark = v.mark;
                              n.UX = v.UX;
                              n.UY = v.UY;
                              n.UZ = v.UZ;
                          });
    ChangeAll<ElementRecord>(ElementStore(), static_cast<int>(snapshot.elements.size()),
                             [&](size_t i, ElementRecord& e) {
                                 const ResultsSnapshot::ElementForces& f = snapshot.elements[i];
                                 e.N = f.N;
                                 e.QX = f.QX;
                                 e.QY = f.QY;
                                 e.MX = f.MX;
                                 e.MY = f.MY;
                                 e.MK = f.MK;
                             });
    ChangeAll<SupportRecord>(
        SupportStore(), static_cast<int>(snapshot.reactions.size()),
        [&](size_t i, SupportRecord& s) { s.reaction = snapshot.reactions[i]; });
    return !StoreFailed();
}

}  // namespace model
