#pragma once

// Managed-object transfer kinds 9 (JsonTransferRead) and 8 (JsonTransferWrite): their handler
// table builders. Their entry points are the TransferScriptingObject specialisations.
struct ScriptingTransferHandlerTable;

void BuildJsonTransferReadHandlers(ScriptingTransferHandlerTable& table);
void BuildJsonTransferWriteHandlers(ScriptingTransferHandlerTable& table);

