// Manager: the organisation-chart editor.
#include "common/FileModes.h"
#include "manager/app/ManagerApp.h"

int main(int argc, char** argv) {
    // Applied before runManager, so it takes effect before Qt starts.
    orvane::FileModes::applyAtStart();
    return orvane::manager::runManager(argc, argv);
}
