// Manager: the organisation-chart editor.
#include "manager/app/ManagerApp.h"

int main(int argc, char** argv) {
    return orvane::manager::runManager(argc, argv);
}
