/*
 * Joins checked resource names to the sandbox's bundle or asset catalogue folder and makes the
 * UIKit objects that stand for them. Nib and storyboard files are only tested for existence, never
 * parsed: what comes back is a plain view with the main screen's current bounds, alone or inside a
 * controller.
 */
#include "Platform/iOS/UIKit/UIKitResources.h"

#include <sys/stat.h>

#include <fstream>

#include "Platform/iOS/System/Sandbox.h"
#include "Platform/iOS/UIKit/AssetCatalog.h"
#include "Platform/iOS/UIKit/UIScreen.h"

namespace
{
// Keeps a name from leaving its folder. The null character is refused because c_str() would end
// there, so stat would test a shorter path than the one returned.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name.find("..") == std::string::npos
        && name.find('\0') == std::string::npos;
}

bool Exists(const std::string& path)
{
    // stat also succeeds for a folder, which a compiled storyboard may be.
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}
}

std::string NSBundlePathForResource(const std::string& name, const std::string& type)
{
    const std::string bundle = SandboxBundlePath();
    if (bundle.empty() || !IsPlainName(name) || (!type.empty() && !IsPlainName(type)))
        return std::string();
    const std::string path = bundle + "/" + name + (type.empty() ? "" : "." + type);
    return Exists(path) ? path : std::string();
}

std::shared_ptr<UIImage> UIImageNamed(const std::string& name)
{
    const std::string folder = AssetCatalogFolder();
    if (folder.empty() || !IsPlainName(name))
        return nullptr;
    return UIImageWithContentsOfFile(folder + "/" + name + ".png");
}

std::shared_ptr<UIImage> UIImageWithContentsOfFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (path.empty() || !file.is_open())
        return nullptr;
    // The image records only the path; no pixels are decoded.
    return std::make_shared<UIImage>(UIImage { path });
}

std::vector<std::shared_ptr<UIView>> LoadNibNamed(const std::string& name)
{
    if (NSBundlePathForResource(name, "nib").empty())
        return {};
    return { std::make_shared<UIView>(UIScreen::Main().Bounds()) };
}

std::shared_ptr<UIViewController> InstantiateStoryboardViewController(const std::string& storyboard, const std::string& identifier)
{
    if (NSBundlePathForResource(storyboard, "storyboardc").empty())
        return nullptr;
    auto controller = std::make_shared<UIStoryboardViewController>();
    controller->identifier = identifier;
    controller->SetView(std::make_shared<UIView>(UIScreen::Main().Bounds()));
    return controller;
}
