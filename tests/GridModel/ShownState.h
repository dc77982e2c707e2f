#pragma once

// What a view over a controller shows, as one text to compare: the records in order, the
// groups with their values and record ranges, and the footer summary of one binding.

#include "KestGridModelController.h"
#include "KestGridModelDataBinding.h"
#include "KestGridRows.h"
#include "KestGridSummary.h"

#include <sstream>
#include <string>

inline std::string ShownState(TKestGridModelController &Controller, TKestGridModelDataBinding &Footer)
{
    std::ostringstream Text;
    for (const int Row : Controller.GetRecordsMap())
        Text << Row << ' ';
    for (const TKestGridModelGroup &G : Controller.GetGroups())
        Text << '[' << G.GroupValue.ToString().toStdString() << ' ' << G.FirstRecord << '-' << G.LastRecord << ']';
    if (const PKestGridSummaryValue Summary = Controller.GetSummary()->GetFooterSummaryValue(&Footer))
        Text << " footer " << Summary->Value.ToString().toStdString();
    return Text.str();
}
