// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "content/p3d_writer.h"

struct NamedModel {
    std::string name;  // as the program opens it, "data3d\\..."
    P3dModel model;
};

// Every shape of the default data set, in a fixed order.
std::vector<NamedModel> DefaultModels();
