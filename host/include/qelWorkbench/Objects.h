// The public classes of the four worksheet libraries as the add-in calls them:
// Tavrin (qelTavrin3), FMEA (qelFMEA), Affinity (qelAffinity3) and TRIZ
// (qelTRIZ3). The host holds one object of each through these interfaces, so
// that a library that has not landed yet is stood in for by a recording fake
// and tests can watch every call. The members and their order are the
// classes' own; the host never passes an item description or a format, so the
// affinity members take only what the host gives them.
#pragma once

#include "qel/errorhandler.h"
#include "qel/sheet/sheet.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qelWorkbench {

class TavrinObject {
public:
    virtual ~TavrinObject() = default;
    virtual void About() = 0;
    virtual void NewWorksheet() = 0;
    virtual void FormatCell() = 0;
    virtual void SetExcelInstance(qelxl::Application* obj, qel::WindowHandle hwnd) = 0;
    virtual void SetExcelWorksheet(qelxl::Worksheet* obj) = 0;
    virtual void InsertColumn() = 0;
    virtual void InsertRow() = 0;
    virtual void CellComment() = 0;
    virtual void DeleteColumn() = 0;
    virtual void DeleteRow() = 0;
    virtual void CheckSpelling() = 0;
    virtual void Calculate() = 0;
    virtual void Recalculate() = 0; // after an entry into a matrix
    virtual void Splash() = 0;
    virtual void Expand() = 0;
    virtual void AddGraphs() = 0;
    virtual void DeleteGraphs() = 0;
    virtual void NextWorksheet() = 0;
    virtual void Sort() = 0;
    virtual void Options() = 0;
    virtual std::string VERSION() = 0;
    virtual void Check() = 0;
    virtual void CreateWorksheet(long qelType, const std::string& WorksheetName, bool NewWorkbook, bool Overwrite,
                                 const std::string& ProjectTitle, const std::string& ProjectName,
                                 const std::string& ProjectOwner, long numRows, long numColumns) = 0;
    virtual void Toolbar() = 0;
    virtual void Toolbox() = 0;
};

class FMEAObject {
public:
    virtual ~FMEAObject() = default;
    virtual void SetExcelInstance(qelxl::Application* obj, qel::WindowHandle hwnd) = 0;
    virtual void SetExcelWorksheet(qelxl::Worksheet* obj) = 0;
    virtual void Calendar() = 0;
    virtual void Import() = 0;
    virtual void NewWorksheet() = 0;
    virtual void InsertRow() = 0;
    virtual void DeleteRow() = 0;
    virtual void AddRPNColor() = 0;
    virtual void RemoveRPNColor() = 0;
    virtual void Options() = 0;
    virtual void Definitions() = 0;
    virtual void GroupFMEA() = 0;
    virtual void UnGroupFMEA() = 0;
    virtual void Sort() = 0;
    virtual std::string Version() = 0;
};

class AffinityObject {
public:
    virtual ~AffinityObject() = default;
    // Without a description each opens the item dialog.
    virtual void AddIdea() = 0;
    virtual void AddGroup() = 0;
    virtual void ProblemStatement() = 0;
    virtual void DeleteSelectedIdeas() = 0;
    virtual void ExpandAllGroups() = 0;
    virtual void CollapseAllGroups() = 0;
    virtual void CopySelectedIdeas() = 0;
    virtual void SetWorksheet(qelxl::Worksheet* obj) = 0;
    virtual void SetExcelInstance(qelxl::Application* obj, qel::WindowHandle xlwindow) = 0;
    virtual void ModifyIdea(const std::string& ID) = 0;
    virtual void ActiveIdea(const std::string& ID) = 0;
    // Without a group number the move dialog opens.
    virtual void MoveIdeasToGroup(std::optional<long> GroupNumber) = 0;
    virtual void ExpandGroup(short GroupNumber) = 0;
    virtual void CollapseGroup(short GroupNumber) = 0;
    virtual void ModifyGroup(const std::string& ID) = 0;
    virtual std::string Version() = 0;
    virtual void ActivateAllUngroupedIdeas() = 0;
    virtual void Options() = 0;
};

class TRIZObject {
public:
    virtual ~TRIZObject() = default;
    virtual void ShowTRIZ() = 0;
    virtual void SetExcelWorksheet(qelxl::Worksheet* obj) = 0;
    virtual void SetExcelInstance(qelxl::Application* obj, qel::WindowHandle hwnd) = 0;
    virtual std::string Version() = 0;
    virtual void Options() = 0;
};

// The add-in's four objects, created in this order and released in the
// reverse one.
struct AddinObjects {
    std::unique_ptr<TavrinObject> tavrin;
    std::unique_ptr<FMEAObject> fmea;
    std::unique_ptr<AffinityObject> affinity;
    std::unique_ptr<TRIZObject> triz;
};

// A Tavrin object of the landed library qelTavrin3.
std::unique_ptr<TavrinObject> MakeTavrin();
// An FMEA object of the landed library qelFMEA.
std::unique_ptr<FMEAObject> MakeFMEA();
// A TRIZ object of the landed library qelTRIZ3.
std::unique_ptr<TRIZObject> MakeTRIZ();
// An Affinity object of the landed library qelAffinity3.
std::unique_ptr<AffinityObject> MakeAffinity();

// How the other libraries' objects are made: the composer's factories.
struct ObjectFactories {
    std::function<std::unique_ptr<FMEAObject>()> fmea;
    std::function<std::unique_ptr<AffinityObject>()> affinity;
    std::function<std::unique_ptr<TRIZObject>()> triz;
};

// The Tavrin library's own windows (toolbar chooser, about box, splash) in its
// service table. The about box asks each other library for its version
// through a new object of the same factory that makes the add-in's object.
void RegisterTavrinWindows(const ObjectFactories& factories);

} // namespace qelWorkbench
