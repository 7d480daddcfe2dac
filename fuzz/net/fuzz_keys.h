#pragma once
// Fixed deployment keys for the fuzz targets: the inputs, not the keys, are what is explored.

#include "net/deploy.h"

namespace fuzzing {

inline net::DeploySettings fuzzDeploy() {
    net::DeploySettings deploy;
    deploy.fixedKey = "3ab12cd4ef56gh7";
    deploy.answerFactor = 7919;
    return deploy;
}

} // namespace fuzzing
