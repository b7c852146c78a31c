#pragma once
// The scenes around the menu: "Enter" (the name and the loading page) and the two
// stories, "StoryStart" and "StoryEnd".

namespace content::scenes {

void RegisterEnter();
void RegisterStories();

} // namespace content::scenes
