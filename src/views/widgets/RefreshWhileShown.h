#pragma once

#include <functional>

class QWidget;

// Wraps a view's refresh so that, while its window is on screen, it runs only while the view shows there: a view
// in a closed panel or on a page not in front refreshes once when it is shown again, instead of deriving its
// content anew from every change meanwhile, such as every key typed into a long transcript.
std::function<void()> refreshWhileShown(QWidget *view, std::function<void()> refresh);
