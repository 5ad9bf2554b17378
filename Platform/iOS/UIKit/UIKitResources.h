#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/iOS/UIKit/UIView.h"
#include "Platform/iOS/UIKit/UIViewController.h"

// The application bundle's interface resources: images, nibs and storyboards, as files in the
// sandbox's bundle. A resource name is a name, never a path: one that is empty or holds "/",
// "\" or ".." is not found. Main thread only.

// The path of the bundle resource "name.type", or empty when the bundle has no such file (a
// compiled storyboard may be a folder).
std::string NSBundlePathForResource(const std::string& name, const std::string& type);

struct UIImage
{
    std::string path;
};

// The named image of the bundle's asset catalogue: "<name>.png" in its folder; null when absent.
std::shared_ptr<UIImage> UIImageNamed(const std::string& name);
// The image read from a file; null when the file cannot be read.
std::shared_ptr<UIImage> UIImageWithContentsOfFile(const std::string& path);

class UIImageView : public UIView
{
public:
    explicit UIImageView(const CGRect& frame) : UIView(frame) {}
    // Sized to the image (here a point of frame, as images carry no size).
    explicit UIImageView(const std::shared_ptr<UIImage>& image) : UIView(CGRect {}), image(image) {}

    std::shared_ptr<UIImage> image;
};

// The top-level objects of the bundle's nib "name.nib": one view each.
std::vector<std::shared_ptr<UIView>> LoadNibNamed(const std::string& name);

// A controller of the bundle's storyboard "name.storyboardc", by its identifier: a controller
// with a view of the main screen's size, or null when the storyboard is missing.
class UIStoryboardViewController : public UIViewController
{
public:
    std::string identifier;
};
std::shared_ptr<UIViewController> InstantiateStoryboardViewController(const std::string& storyboard, const std::string& identifier);
