#pragma once

// Installs the filter user interface into the grid, which knows it only by its contracts:
// the views' "Filter" command opens TKestGridFilterDialog, and the filter button of a table
// column's header opens that column's TKestGridFilterColumnPopup. Also initialises the
// table view. Runs once; later calls do nothing.
void KestGridFilteringInitialization();
