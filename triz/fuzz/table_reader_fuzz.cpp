// libFuzzer target for the table reader and the queries on it: the input
// stands for every embedded table at once, and every query of the TRIZ window
// runs on it. Nothing may crash; failures are the queries' own reports.
#include "qelTRIZ3/Queries.h"
#include "qelTRIZ3/State.h"
#include "qelTRIZ3/Tables.h"

#include "qel/error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// An error handler that takes the reports and shows nothing.
class Silent final : public qel::IErrorHandler {
public:
    void UserName(std::string) override {}
    void CompanyName(std::string) override {}
    void ErrorObject(const qel::Error&) override {}
    void AppIdentity(const qel::AppIdentity&) override {}
    std::string ReportProcedure(std::string_view) override { return {}; }
    void Prepare() override {}
    bool SimpleDisplay() override { return false; }
    long ErrorKind() override { return 0; }
    std::string ErrorText() override { return {}; }
    void LogError(std::string_view, bool& ok) override { ok = true; }
    bool NoLog() override { return true; }
    void ShowError(qel::WindowHandle) override {}
    std::string Version() override { return {}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        qelTRIZ3::State().Reporter.SetupErrorHandling(std::make_shared<Silent>(), qelTRIZ3::Identity());
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    qelTRIZ3::tables::SetSource([&](int) -> std::string_view { return text; });

    using namespace qelTRIZ3::m_Interface;
    qelTRIZ3::ItemTable list;
    GetImproveDesignParameters(list, "(all)");
    GetImproveDesignParameters(list, "Physical");
    (void)GetDesignParameterDefinition(9);
    GetDegradeParameters(list, 1, "(all)");
    GetDegradeParameters(list, 35, "Performance");
    GetInventivePrinciples(list, 1, 3);
    GetInventivePrinciples(list, 20);
    std::string name;
    std::int16_t rank = 0;
    InventivePrinciples(35, name, rank);
    std::vector<std::string> texts;
    InventivePrincipleDefinitions(texts, 18);
    InventivePrincipleExamples(texts, 3, 3);
    DesignParameter(list, 9, "Performance");
    for (const char* pattern :
         {"//DesignParameter", "//cMatrix[I='1' $and$ D='3']", "//*", "//PropertyBag/*[1]"}) {
        for (const qelTRIZ3::tables::Record& r : qelTRIZ3::tables::SelectIn(text, pattern))
            for (std::size_t i = 0; i < r.size(); ++i)
                (void)qelTRIZ3::tables::Child(r, i).size();
    }
    qelTRIZ3::tables::SetSource({});
    return 0;
}
