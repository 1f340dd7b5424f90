// keystead-ctl: the running Keystead from the command line, over its session-bus service
// org.keystead.Keystead1. See keystead-ctl(1) or keystead-ctl --help.
#include "CtlCommands.h"

#include "control/BusApi.h"
#include "platform/bus/BusClient.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    platform::BusClient client(keystead::control::kBusName, keystead::control::kObjectPath,
                               keystead::control::InterfaceXml());
    return keystead::ctl::Run(std::vector<std::string>(argv + 1, argv + argc), client);
}
