#include "Classes/Vorel/WWWConnection.h"

#include "Runtime/Testing/Web/TestWebTransport.h"

// The shell's test binary hands its URL connections to the web tests of the layers below it.
namespace
{
const bool s_TransportHandedOver = (SetTestWebTransportInstaller(&InstallWWWConnectionCalls), true);
}
