#include "qfd_fixture.h"

namespace qfdtest {
namespace {

TEST_F(QfdTest, Smoke) {
    qelxl::Worksheet& ws = NewQFD(3, 2);
    for (const std::string& s : Invariants(ws)) ADD_FAILURE() << s;
    for (const std::string& b : Boxes()) ADD_FAILURE() << b;
}

} // namespace
} // namespace qfdtest
