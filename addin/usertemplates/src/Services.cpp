// The user templates' entries of the library's service table.
#include "qelTavrin3/Services.h"
#include "qelTavrin3/Forms.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/TemplateList.h"
#include "qelTavrin3/frm_AffinityFlowDown.h"
#include "qelTavrin3/frm_NextQFD.h"
#include "qelTavrin3/frm_QFDTemplate.h"
#include "qelTavrin3/frm_TemplateManager.h"
#include "qelTavrin3/m_QFDTemplate.h"

#include "common/EntryTrap.h"

#include "qel/mathparser.h"

namespace qelTavrin3::m_QFDTemplate {

void RegisterServices(ServiceTable& table) {
    table.frm_QFDToolbox = [] {
        qelcommon::Trapped(HandOver, "frm_QFDToolbox.Show", [&] { ShowQFDToolbox(); });
    };
    // The manager's New and Modify open the template editor.
    EditorOpener() = [](bool modify, const std::string& file) { ShowTemplateEditor(modify, file); };
    table.frm_NextQFD = [] { ShowForm<frm_NextQFD>("frm_NextQFD.Show"); };
    table.frm_AffinityFlowDown = [] { ShowForm<frm_AffinityFlowDown>("frm_AffinityFlowDown.Show"); };
    table.LoadUserTemplateCatalogue = []() -> const cTavrinTemplates* {
        return &LoadUserTemplateCatalogue();
    };
    table.FormatUserQFD = [](const std::string& key) { FormatUserQFD(key); };
    // The about box lists the formula parser this part of the library uses.
    table.MathParserVersion = [] { return qelMathParser3::MathParser::Version(); };
}

} // namespace qelTavrin3::m_QFDTemplate
