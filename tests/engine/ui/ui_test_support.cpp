#include "ui_test_support.h"

namespace uitest {

std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

std::vector<std::string> TakeJournal() {
    std::vector<std::string> out;
    out.swap(Journal());
    return out;
}

}  // namespace uitest
