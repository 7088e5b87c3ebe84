// Program entry: the one game, its description and the recompiler's entry table.
#include "app/app.h"

int main(int argc, char** argv) {
    return run(argc, argv, &bwbrawl3_description, entry_table, entry_table_count);
}
