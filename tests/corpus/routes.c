/* Shortest routes on a small road map: the graph as adjacency lists in a
   static edge pool, Dijkstra's algorithm with a binary min-heap of
   (distance, node) pairs and decrease-key by position tracking, path
   reconstruction through predecessor links, and breadth-first hop counts
   to compare. Names come from a string table searched by name. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <limits.h>
#include <stdio.h>
#include <string.h>

// Builds an undirected road graph once, then answers four queries on it. road adds places through
// node and stores two edges per road; dijkstra fills the caller's dist and prev, which print_path
// and the no-route test read, so it must run first for each query. place keeps heap and where in
// step: where holds a node's heap index, or -1 while it is not queued. hops shares only the edge
// lists.
enum { MAX_NODES = 12, MAX_EDGES = 48 };

typedef struct { int to, cost, next; } edge;
typedef struct { int dist, node; } heap_item;

static const char *names[MAX_NODES];
static int node_count, first_edge[MAX_NODES], edge_count;
static edge edges[MAX_EDGES];

// Finds a name or adds it with an empty edge list, so a misspelt query name becomes a new,
// isolated place instead of an error.
static int node(const char *name)
{
    int i;
    for (i = 0; i < node_count; i++)
        if (strcmp(names[i], name) == 0)
            return i;
    names[node_count] = name;
    first_edge[node_count] = -1;
    return node_count++;
}

static void road(const char *a, const char *b, int cost)
{
    int x = node(a), y = node(b);
    edges[edge_count] = (edge){y, cost, first_edge[x]};
    first_edge[x] = edge_count++;
    edges[edge_count] = (edge){x, cost, first_edge[y]};
    first_edge[y] = edge_count++;
}

static heap_item heap[MAX_NODES];
static int heap_size, where[MAX_NODES];

static void place(int i, heap_item it) { heap[i] = it; where[it.node] = i; }

static void sift_up(int i)
{
    heap_item it = heap[i];
    while (i > 0 && heap[(i - 1) / 2].dist > it.dist) {
        place(i, heap[(i - 1) / 2]);
        i = (i - 1) / 2;
    }
    place(i, it);
}

static heap_item pop(void)
{
    heap_item top = heap[0], last = heap[--heap_size];
    int i = 0;
    where[top.node] = -1;
    for (;;) {
        int c = 2 * i + 1;
        if (c >= heap_size) break;
        if (c + 1 < heap_size && heap[c + 1].dist < heap[c].dist) c++;
        if (heap[c].dist >= last.dist) break;
        place(i, heap[c]);
        i = c;
    }
    // When the popped item was the only one, last is that same item, and placing it would
    // overwrite the -1 just stored in where.
    if (heap_size > 0) place(i, last);
    return top;
}

static void dijkstra(int src, int *dist, int *prev)
{
    int i, e;
    heap_size = 0;
    for (i = 0; i < node_count; i++) {
        dist[i] = INT_MAX;
        prev[i] = -1;
        where[i] = -1;
    }
    dist[src] = 0;
    place(heap_size++, (heap_item){0, src});
    while (heap_size) {
        heap_item it = pop();
        for (e = first_edge[it.node]; e >= 0; e = edges[e].next) {
            int v = edges[e].to, d = it.dist + edges[e].cost;
            // Unreached places hold INT_MAX, so a first route passes; d is built from a popped,
            // finite distance and never from INT_MAX.
            if (d >= dist[v]) continue;
            dist[v] = d;
            prev[v] = it.node;
            if (where[v] < 0) place(heap_size++, (heap_item){d, v});
            else heap[where[v]].dist = d;
            // A distance only falls while its node is queued, so moving up is enough to restore
            // the heap.
            sift_up(where[v]);
        }
    }
}

// Nodes get their depth when queued, not when taken out, so each enters at most once and MAX_NODES
// slots are enough. The result is -1 when dst cannot be reached.
static int hops(int src, int dst)
{
    int queue[MAX_NODES], depth[MAX_NODES], head = 0, tail = 0, i, e;
    for (i = 0; i < node_count; i++) depth[i] = -1;
    depth[src] = 0;
    queue[tail++] = src;
    while (head < tail) {
        int u = queue[head++];
        for (e = first_edge[u]; e >= 0; e = edges[e].next)
            if (depth[edges[e].to] < 0) {
                depth[edges[e].to] = depth[u] + 1;
                queue[tail++] = edges[e].to;
            }
    }
    return depth[dst];
}

// Recurses back to the source, whose prev is -1, before printing, so the names come out in travel
// order.
static void print_path(const int *prev, int v)
{
    if (prev[v] >= 0) {
        print_path(prev, prev[v]);
        printf(" -> ");
    }
    printf("%s", names[v]);
}

int main(void)
{
    static const char *queries[][2] = {{"harbor", "summit"}, {"mill", "harbor"}, {"fort", "lake"}, {"lake", "island"}};
    int dist[MAX_NODES], prev[MAX_NODES];
    unsigned q;

    road("harbor", "market", 4); road("harbor", "mill", 9); road("market", "mill", 3);
    road("market", "bridge", 7); road("mill", "bridge", 2); road("mill", "fort", 11);
    road("bridge", "fort", 6); road("bridge", "lake", 8); road("fort", "summit", 5);
    road("lake", "summit", 3); road("lake", "farm", 2); road("farm", "summit", 9);
    node("island");
    printf("%d places, %d roads\n", node_count, edge_count / 2);
    for (q = 0; q < sizeof queries / sizeof queries[0]; q++) {
        int a = node(queries[q][0]), b = node(queries[q][1]);
        dijkstra(a, dist, prev);
        if (dist[b] == INT_MAX) {
            printf("%s to %s: no route\n", names[a], names[b]);
            continue;
        }
        // The two measures can differ: from harbor to summit the cheapest way costs 4 + 3 + 2 + 6
        // + 5 = 20 over five roads, while hops finds three, by mill and fort.
        printf("%s to %s: %d km, %d hops at least: ", names[a], names[b], dist[b], hops(a, b));
        print_path(prev, b);
        printf("\n");
    }
    return 0;
}
