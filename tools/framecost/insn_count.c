/* insn_count.c - a qemu-user plugin that counts the instructions a program runs, by thread:
 * the first thread (where the demo draws its frames) apart from all the others (SDL's
 * sound thread among them). Used by scripts/count-frame-cost.sh.
 *
 *   cc -O2 -shared -fPIC -o insn_count.so insn_count.c
 *   qemu-aarch64 -L / -plugin ./insn_count.so,out=FILE PROGRAM...
 *
 * At the program's end it writes "main N" and "others N" into FILE (standard error without
 * out=). The few declarations of qemu's plugin interface it uses (version 1, as qemu 7.2 and
 * 8 have it) are written out here, so no qemu source is needed to build it. */
#include <inttypes.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

typedef uint64_t qemu_plugin_id_t;
struct qemu_plugin_tb;
enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS, QEMU_PLUGIN_CB_R_REGS, QEMU_PLUGIN_CB_RW_REGS };
typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t id, struct qemu_plugin_tb *tb);
typedef void (*qemu_plugin_vcpu_udata_cb_t)(unsigned int vcpu_index, void *userdata);
typedef void (*qemu_plugin_udata_cb_t)(qemu_plugin_id_t id, void *userdata);
void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
void qemu_plugin_register_vcpu_tb_exec_cb(struct qemu_plugin_tb *tb, qemu_plugin_vcpu_udata_cb_t cb,
                                          enum qemu_plugin_cb_flags flags, void *userdata);
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb *tb);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb, void *userdata);

__attribute__((visibility("default"))) int qemu_plugin_version = 1;

enum { MaxThreads = 256 };
static uint64_t Count[MaxThreads]; /* by qemu-user's vcpu index, one a thread; 0 the first */
static const char *OutPath;

/* Each block of guest code, each time it runs, adds its length to its thread's count. */
static void OnExec(unsigned int vcpu, void *insns) {
    unsigned int at = vcpu < MaxThreads ? vcpu : MaxThreads - 1;
    __atomic_fetch_add(&Count[at], (uint64_t)(uintptr_t)insns, __ATOMIC_RELAXED);
}

static void OnTranslate(qemu_plugin_id_t id, struct qemu_plugin_tb *tb) {
    (void)id;
    qemu_plugin_register_vcpu_tb_exec_cb(tb, OnExec, QEMU_PLUGIN_CB_NO_REGS,
                                         (void *)(uintptr_t)qemu_plugin_tb_n_insns(tb));
}

static void OnExit(qemu_plugin_id_t id, void *unused) {
    (void)id;
    (void)unused;
    uint64_t others = 0;
    for (int i = 1; i < MaxThreads; ++i) others += Count[i];
    FILE *out = OutPath != NULL ? fopen(OutPath, "w") : NULL;
    if (OutPath != NULL && out == NULL) fprintf(stderr, "insn_count: cannot write %s\n", OutPath);
    fprintf(out != NULL ? out : stderr, "main %" PRIu64 "\nothers %" PRIu64 "\n", Count[0], others);
    if (out != NULL) fclose(out);
}

__attribute__((visibility("default"))) int qemu_plugin_install(qemu_plugin_id_t id,
                                                               const void *info, int argc,
                                                               char **argv) {
    (void)info;
    for (int i = 0; i < argc; ++i) {
        if (strncmp(argv[i], "out=", 4) == 0) OutPath = argv[i] + 4;
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, OnTranslate);
    qemu_plugin_register_atexit_cb(id, OnExit, NULL);
    return 0;
}
