#pragma once
// Registration of the UI package's serialized fields from the one table of stored names
// (Content/UiStoredFields.txt), shared with the data builder.
struct OrvaneClass;
class OrvaneClassBuilder;

// Marks each field the table lists for `owner` as serialized and gives it one former-name
// attribute per older name, so data stored under those names still loads. Call after the
// fields are described.
void DescribeUiStoredFields(OrvaneClassBuilder& builder, const OrvaneClass* klass, const char* owner);
