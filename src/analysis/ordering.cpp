// The fill-reducing order of the nodes: nested dissection of the node graph
// by METIS, called directly.
//
// METIS_NodeND orders a graph on one thread: 1.2 s for the 319,201 nodes
// of the 957,603-equation grid. Nested dissection is a tree, though: a
// separator splits the graph into two parts that are ordered on their
// own, the separator after both. So a large graph is split here, separator
// by separator (METIS_ComputeVertexSeparator, the bisection METIS_NodeND
// itself uses), until every part has at most kLargestPart nodes; the parts
// are then ordered by METIS_NodeND on several threads at once, and the
// order is each part's order in turn, every separator after its two parts.
// The splits depend only on the graph, never on the number of threads, so
// the order is the same on any machine. A graph of up to twice kLargestPart
// nodes is ordered by one METIS_NodeND, exactly as CHOLMOD's cholmod_metis
// orders it. On the grid (bench/RESULTS.md): 0.28 s instead of 1.2 s, with
// a factor within a few per cent of METIS_NodeND's (one seed of METIS does
// as well or as badly as another); CHOLMOD's own nested dissection
// (cholmod_nested_dissection) took 1.36 s for a factor of the same size.
//
// METIS draws its random numbers from the C library's rand(), one sequence
// for the whole process, which it seeds at the start of every call. Calls
// on several threads at once would take numbers from each other's sequence
// (an order that changes from run to run) and queue on the lock around it.
// So the program has a rand and srand of its own (below), with a sequence
// per thread: glibc's own generator (random_r) in a state of the thread's,
// which gives the numbers glibc's rand gives when one thread draws them.

#include <metis.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analysis/internal.h"
#include "base/parallel.h"

namespace {

struct ThreadRandom {
    random_data data{};
    char state[128];  // glibc's rand keeps 128 bytes of state
    bool seeded = false;
};
thread_local ThreadRandom threadRandom;

void SeedThreadRandom(unsigned seed) {
    threadRandom.data = random_data{};
    initstate_r(seed, threadRandom.state, sizeof threadRandom.state, &threadRandom.data);
    threadRandom.seeded = true;
}

}  // namespace

extern "C" int rand() {
    if (!threadRandom.seeded) SeedThreadRandom(1);  // glibc's sequence before any srand
    int32_t value = 0;
    random_r(&threadRandom.data, &value);
    return value;
}

extern "C" void srand(unsigned seed) { SeedThreadRandom(seed); }

namespace analysis {

using model::Scheme;

namespace {

// Parts of the graph above this many nodes are split by a separator.
constexpr int kLargestPart = 20000;
int largestPart = kLargestPart;  // tests may make it smaller

// A part of the graph: its nodes, ascending, and where its order begins.
struct GraphPart {
    std::vector<idx_t> nodes;
    int64_t at = 0;
};

// Which part of a level every node is in, and its place there: filled
// before the parts of a level run on their threads, which only read it.
struct Places {
    std::vector<int> part;
    std::vector<idx_t> place;
};

void NumberParts(const std::vector<GraphPart>& parts, Places& places) {
    for (size_t p = 0; p < parts.size(); ++p)
        for (size_t k = 0; k < parts[p].nodes.size(); ++k) {
            places.part[parts[p].nodes[k]] = static_cast<int>(p);
            places.place[parts[p].nodes[k]] = static_cast<idx_t>(k);
        }
}

// The graph on the nodes of part p, numbered by their places in it.
void PartGraph(const NodeAdjacency& graph, const GraphPart& part, int p, const Places& places,
               std::vector<idx_t>& start, std::vector<idx_t>& adjacency) {
    const idx_t count = static_cast<idx_t>(part.nodes.size());
    start.assign(static_cast<size_t>(count) + 1, 0);
    adjacency.clear();
    for (idx_t k = 0; k < count; ++k) {
        const idx_t v = part.nodes[k];
        for (int64_t a = graph.start[v]; a < graph.start[v + 1]; ++a) {
            const idx_t w = graph.adjacency[a];
            if (places.part[w] == p) adjacency.push_back(places.place[w]);
        }
        start[k + 1] = static_cast<idx_t>(adjacency.size());
    }
}

// Orders a part by METIS_NodeND into order[part.at ..]; false when METIS
// failed (no memory).
bool OrderPart(const NodeAdjacency& graph, const GraphPart& part, int p, const Places& places,
               std::vector<int>& order) {
    std::vector<idx_t> start, adjacency;
    PartGraph(graph, part, p, places, start, adjacency);
    idx_t count = static_cast<idx_t>(part.nodes.size());
    std::vector<idx_t> perm(part.nodes.size()), inverse(part.nodes.size());
    // A part without edges has any order.
    for (idx_t k = 0; k < count; ++k) perm[k] = k;
    if (count > 1 && !adjacency.empty()) {
        idx_t options[METIS_NOPTIONS];
        METIS_SetDefaultOptions(options);
        options[METIS_OPTION_NUMBERING] = 0;
        if (METIS_NodeND(&count, start.data(), adjacency.data(), nullptr, options, perm.data(),
                         inverse.data()) != METIS_OK)
            return false;
    }
    for (idx_t k = 0; k < count; ++k) order[part.at + k] = static_cast<int>(part.nodes[perm[k]]);
    return true;
}

// Splits a part by a separator into its two sides (ordered first, in
// turn) and the separator (ordered after them, into order). False when
// METIS failed; split is false when the separator did not split it.
bool SplitPart(const NodeAdjacency& graph, const GraphPart& part, int p, const Places& places,
               std::vector<int>& order, GraphPart sides[2], bool& split) {
    std::vector<idx_t> start, adjacency;
    PartGraph(graph, part, p, places, start, adjacency);
    split = false;
    if (adjacency.empty()) return true;
    idx_t count = static_cast<idx_t>(part.nodes.size()), separatorSize = 0;
    std::vector<idx_t> side(part.nodes.size(), 0);
    idx_t options[METIS_NOPTIONS];
    METIS_SetDefaultOptions(options);
    options[METIS_OPTION_NUMBERING] = 0;
    if (METIS_ComputeVertexSeparator(&count, start.data(), adjacency.data(), nullptr, options,
                                     &separatorSize, side.data()) != METIS_OK)
        return false;
    std::vector<idx_t> separator;
    for (idx_t k = 0; k < count; ++k) {
        idx_t v = part.nodes[k];
        if (side[k] == 2)
            separator.push_back(v);
        else
            sides[side[k] == 0 ? 0 : 1].nodes.push_back(v);
    }
    if (sides[0].nodes.empty() || sides[1].nodes.empty()) return true;
    sides[0].at = part.at;
    sides[1].at = part.at + static_cast<int64_t>(sides[0].nodes.size());
    int64_t at = sides[1].at + static_cast<int64_t>(sides[1].nodes.size());
    for (idx_t v : separator) order[at++] = static_cast<int>(v);
    split = true;
    return true;
}

// The nodes an element joins, pairwise: edges of the node graph (lower <<
// 32 | higher), for the elements of [first, last) with a formulation, over
// the node slots the assembly gives equations.
void NodeEdges(const model::ElementTable& elements, int first, int last,
               std::vector<int64_t>& edges) {
    const int dof = Scheme.DofPerNode;
    for (int e = first; e < last; ++e) {
        const model::ElementRecord& el = elements[e];
        if (FormulationNodes(el) == 0) continue;
        int list[13];
        int m = EquationList(el, list);
        for (int r = 1; r <= m; r += dof) {
            if (list[r] == 0) continue;
            for (int t = r + dof; t <= m; t += dof) {
                if (list[t] == 0) continue;
                int64_t a = (list[r] - 1) / dof, b = (list[t] - 1) / dof;
                if (a == b) continue;
                edges.push_back(std::min(a, b) << 32 | std::max(a, b));
            }
        }
    }
}

}  // namespace

// The node graph both ways, from the elements: each node's neighbours
// ascending, without repeats.
void BuildNodeGraph(int nodes, const model::ElementTable& elements, NodeAdjacency& graph) {
    const int parts = ElementParts(elements);
    std::vector<std::vector<int64_t>> partEdges(static_cast<size_t>(parts));
    base::RunParts(parts, [&](int p) {
        int first = 0, last = 0;
        ElementsOfPart(elements, parts, p, first, last);
        NodeEdges(elements, first, last, partEdges[p]);
    });
    std::vector<int64_t>& start = graph.start;
    start.assign(static_cast<size_t>(nodes) + 1, 0);
    for (const std::vector<int64_t>& edges : partEdges)
        for (int64_t e : edges) {
            ++start[(e >> 32) + 1];
            ++start[(e & 0xffffffff) + 1];
        }
    for (int v = 0; v < nodes; ++v) start[v + 1] += start[v];
    std::vector<int>& adjacency = graph.adjacency;
    adjacency.resize(static_cast<size_t>(start[nodes]));
    {
        std::vector<int64_t> next(start.begin(), start.end() - 1);
        for (std::vector<int64_t>& edges : partEdges) {
            for (int64_t e : edges) {
                int a = static_cast<int>(e >> 32), b = static_cast<int>(e & 0xffffffff);
                adjacency[next[a]++] = b;
                adjacency[next[b]++] = a;
            }
            std::vector<int64_t>().swap(edges);
        }
    }
    // A node has a few neighbours: sort each list, drop repeats.
    int64_t out = 0;
    for (int v = 0; v < nodes; ++v) {
        int64_t begin = start[v], end = start[v + 1];
        std::sort(adjacency.begin() + begin, adjacency.begin() + end);
        start[v] = out;
        for (int64_t a = begin; a < end; ++a)
            if (a == begin || adjacency[a] != adjacency[a - 1]) adjacency[out++] = adjacency[a];
    }
    start[nodes] = out;
    adjacency.resize(static_cast<size_t>(out));
}

void SetDissectionPartForTests(int nodes) { largestPart = nodes > 0 ? nodes : kLargestPart; }

bool NestedDissectionOrder(const NodeAdjacency& graph, std::vector<int>& order) {
    const int nodes = static_cast<int>(graph.start.size()) - 1;
    order.assign(static_cast<size_t>(std::max(nodes, 0)), 0);
    Places places;
    places.part.assign(order.size(), 0);
    places.place.resize(order.size());
    std::vector<GraphPart> level(1);
    level[0].nodes.resize(order.size());
    for (int v = 0; v < nodes; ++v) level[0].nodes[v] = v;
    if (nodes <= 2 * largestPart) {
        NumberParts(level, places);
        return OrderPart(graph, level[0], 0, places, order);
    }

    // Split, a level of the tree at a time, each part of a level on a
    // thread of its own; the parts small enough wait for the ordering.
    std::vector<GraphPart> leaves;
    bool failed = false;
    while (!level.empty() && !failed) {
        std::vector<GraphPart> large;
        for (GraphPart& part : level) {
            if (static_cast<int>(part.nodes.size()) > largestPart)
                large.push_back(std::move(part));
            else
                leaves.push_back(std::move(part));
        }
        std::fill(places.part.begin(), places.part.end(), -1);
        NumberParts(large, places);
        std::vector<GraphPart> sides(2 * large.size());
        std::vector<char> split(large.size(), 0), ok(large.size(), 1);
        base::RunParts(static_cast<int>(large.size()), [&](int p) {
            bool splitOne = false;
            ok[p] = SplitPart(graph, large[p], p, places, order, &sides[2 * p], splitOne);
            split[p] = splitOne;
        });
        level.clear();
        for (size_t p = 0; p < large.size(); ++p) {
            failed = failed || !ok[p];
            if (split[p]) {
                level.push_back(std::move(sides[2 * p]));
                level.push_back(std::move(sides[2 * p + 1]));
            } else {
                leaves.push_back(std::move(large[p]));  // no separator: ordered whole
            }
        }
    }
    if (failed) return false;
    std::fill(places.part.begin(), places.part.end(), -1);
    NumberParts(leaves, places);
    std::vector<char> ordered(leaves.size(), 0);
    base::RunParts(static_cast<int>(leaves.size()),
                   [&](int p) { ordered[p] = OrderPart(graph, leaves[p], p, places, order); });
    return std::find(ordered.begin(), ordered.end(), 0) == ordered.end();
}

}  // namespace analysis
