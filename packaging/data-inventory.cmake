# SPDX-License-Identifier: GPL-3.0-or-later
# Lists the files of the generated data set (DATA_DIR), one relative name a line, sorted, in
# DATA_DIR/default-files.list: `ostrel-world pack` leaves these names out of a world bundle.
file(GLOB_RECURSE files RELATIVE "${DATA_DIR}" "${DATA_DIR}/*")
list(REMOVE_ITEM files .stamp default-files.list)
list(SORT files)
list(JOIN files "\n" text)
file(WRITE "${DATA_DIR}/default-files.list" "${text}\n")
