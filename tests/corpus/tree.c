/* A binary search tree of words on malloc: insertion with counts, in-order
   walk through a callback, height, lookup, deletion of a node with two
   children, and freeing. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Counts the words of a text in an unbalanced binary search tree ordered by strcmp. insert and
// delete return the root of the subtree they were given, and the caller must store it because that
// root may have changed. walk visits the nodes in sorted order and hands arg to the callback
// untouched, which lets gather collect totals in a struct stats.
typedef struct tree_node {
    char word[16];
    int count;
    struct tree_node *left, *right;
} tree_node;

typedef void (*visit_fn)(const tree_node *, void *);

static tree_node *insert(tree_node *t, const char *w)
{
    int c;
    if (!t) {
        t = calloc(1, sizeof(tree_node));
        // calloc has zeroed the node, so copying at most 15 characters leaves word terminated and
        // both children empty.
        strncpy(t->word, w, sizeof t->word - 1);
        t->count = 1;
        return t;
    }
    c = strcmp(w, t->word);
    if (c < 0)
        t->left = insert(t->left, w);
    else if (c > 0)
        t->right = insert(t->right, w);
    else
        t->count++;
    return t;
}

static void walk(const tree_node *t, visit_fn f, void *arg)
{
    if (!t)
        return;
    walk(t->left, f, arg);
    f(t, arg);
    walk(t->right, f, arg);
}

static int height(const tree_node *t)
{
    int l, r;
    if (!t)
        return 0;
    l = height(t->left);
    r = height(t->right);
    return 1 + (l > r ? l : r);
}

// A word that is not found leaves the tree as it was.
static tree_node *delete(tree_node *t, const char *w)
{
    int c;
    if (!t)
        return NULL;
    c = strcmp(w, t->word);
    if (c < 0) {
        t->left = delete(t->left, w);
    } else if (c > 0) {
        t->right = delete(t->right, w);
    } else if (t->left && t->right) {
        // The leftmost node on the right holds the next word in order, so moving it up keeps the
        // tree sorted. Deleting "quick" in main puts "runs" in its place.
        tree_node *m = t->right;
        while (m->left)
            m = m->left;
        strcpy(t->word, m->word);
        t->count = m->count;
        // m has no left child, so this call ends in the branch below. m->word lies in the node
        // being freed, but it is not read after the free.
        t->right = delete(t->right, m->word);
    } else {
        tree_node *child = t->left ? t->left : t->right;
        free(t);
        return child;
    }
    return t;
}

static void free_tree(tree_node *t)
{
    if (!t)
        return;
    // Children go first, since their pointers are lost with the node.
    free_tree(t->left);
    free_tree(t->right);
    free(t);
}

struct stats { int nodes, words; char longest[16]; };

static void print_node(const tree_node *t, void *arg)
{
    (void)arg;
    printf(" %s:%d", t->word, t->count);
}

static void gather(const tree_node *t, void *arg)
{
    struct stats *s = arg;
    s->nodes++;
    s->words += t->count;
    // On a tie the word that sorts first is kept.
    if (strlen(t->word) > strlen(s->longest))
        strcpy(s->longest, t->word);
}

int main(void)
{
    const char *text = "the quick brown fox jumps over the lazy dog and the dog "
                       "sleeps while the fox runs over the hill";
    char buf[16];
    tree_node *root = NULL;
    const char *p = text;
    struct stats s = {0, 0, ""};

    while (*p) {
        int n = 0;
        while (*p == ' ')
            p++;
        // Stopping at 15 leaves room for the NUL. The rest of a longer word would be taken as
        // another word on the next pass.
        while (*p && *p != ' ' && n < 15)
            buf[n++] = *p++;
        buf[n] = '\0';
        if (n)
            root = insert(root, buf);
    }
    printf("words:");
    walk(root, print_node, NULL);
    printf("\n");
    walk(root, gather, &s);
    printf("nodes %d words %d longest %s height %d\n", s.nodes, s.words, s.longest, height(root));
    root = delete(root, "the");
    root = delete(root, "quick");
    root = delete(root, "zebra");
    printf("after delete:");
    walk(root, print_node, NULL);
    printf("\nheight %d\n", height(root));
    free_tree(root);
    return 0;
}
