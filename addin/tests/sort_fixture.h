// The selection matrices' fixture with the importance worksheets added: the
// worksheets the sort commands work on.
#pragma once

#include "selection_fixture.h"

#include "qelTavrin3/m_Importance.h"

namespace sorttest {

class SortFixture : public seltest::SelectionTest {
protected:
    void AddTemplates(qel::addinbook::TemplateRegistry& registry) override {
        SelectionTest::AddTemplates(registry);
        qelTavrin3::m_Importance::RegisterTemplates(registry);
    }
    void AddServices() override {
        SelectionTest::AddServices();
        qelTavrin3::m_Importance::RegisterServices(qelTavrin3::Services());
    }
};

} // namespace sorttest
