#pragma once

// The platform classes that form descriptions create by class name: the widget base
// "TControl" (layout properties every control shares), and the data access classes
// "TDataSource", "TDataSet", "TSqliteConnection" and "TSqliteTable".

// Registers them once; the form loader calls it before it builds a form.
void RegisterPlatformClasses();
