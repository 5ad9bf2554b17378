#pragma once

// Internal calls through which the managed curve, gradient, offset and style wrappers create
// their default native records.
void RegisterManagedRecordBindings();
