"""Reads the program's windows through AT-SPI, as a screen reader does, and
acts on them through the same interfaces. Used by tests/e2e/screen_reader.sh:

    screen_reader.py PID search-window SITE   the search window's controls
    screen_reader.py PID search TEXT          types TEXT and presses 搜索, waits for the results page
    screen_reader.py PID open-link SITE       the search window link's action; waits for "visited"
    screen_reader.py PID usage-window SITE    the usage window's controls
    screen_reader.py PID act-behind-usage-window SITE
                                              the search window's link and buttons acted on
                                              behind the usage window; prints their answers

Prints what a screen reader reads for each control ("# role «name»"); on a
fault prints "FAIL: ..." and exits 1.
"""

import sys
import time

import pyatspi

SEARCH_TITLE_START = "Tavik高清在线电影搜索工具"
USAGE_TITLE = "使用说明"
PROMPT = "请输入需要搜索电影的名称：\n搜索出来的资源支持在线观看"
RESULTS_VIEW = "搜索结果"
# The usage pictures: what each shows, and the size of its box.
PICTURES = {
    "使用步骤一：在输入框中输入电影名称，点击“搜索”，再点击窗口的最大化按钮": (480, 248),
    "使用步骤二：在搜索结果中点开电影名称前的“+”号，就能看到播放地址": (480, 304),
    "使用步骤三：点开后列出编号的播放地址，随便点开一个就能在线观看": (464, 232),
}


class Failure(Exception):
    pass


def wait_for(seconds, find, what):
    """The first true result of find(), retried until the time is up."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            found = find()
        except Exception:  # an object that went away meanwhile: look again
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            raise Failure(f"no {what} after {seconds}s")
        time.sleep(0.1)


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def frame(pid, title_start):
    app = application(pid)
    if app is None:
        return None
    for window in app:
        if window is not None and window.getRole() == pyatspi.ROLE_FRAME \
                and window.name.startswith(title_start):
            return window
    return None


def controls(window):
    """The window's controls: the children of the one area that holds them."""
    areas = [child for child in window if child is not None]
    if len(areas) != 1:
        raise Failure(f"window «{window.name}» has {len(areas)} children, expected its one control area")
    return [control for control in areas[0] if control is not None]


def reading(obj):
    name = obj.name.replace("\n", "⏎")
    return f"{obj.getRoleName()} «{name}»"


def descendants(obj):
    for child in obj:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def related(obj, relation_type):
    return [relation.getTarget(i) for relation in obj.getRelationSet()
            if relation.getRelationType() == relation_type
            for i in range(relation.getNTargets())]


def check_controls(window, expected):
    """The window's controls are exactly the expected (role name, name) pairs."""
    found = controls(window)
    for control in found:
        print(f"# {reading(control)}")
    seen = sorted((control.getRoleName(), control.name) for control in found)
    if seen != sorted(expected):
        raise Failure(f"window «{window.name}» reads {seen}, expected {sorted(expected)}")
    return {(control.getRoleName(), control.name): control for control in found}


def one(window, role, name):
    for control in controls(window):
        if control.getRoleName() == role and control.name == name:
            return control
    raise Failure(f"no {role} «{name}» in «{window.name}»")


def results_document(view):
    documents = [obj for obj in descendants(view) if obj.getRole() == pyatspi.ROLE_DOCUMENT_WEB]
    return documents[0] if len(documents) == 1 else None


def check_search_window(pid, site):
    window = wait_for(30, lambda: frame(pid, SEARCH_TITLE_START), "search window")
    by_reading = check_controls(window, [
        ("label", PROMPT), ("text", PROMPT), ("push button", "搜索"), ("push button", "使用说明"),
        ("label", "官方论坛："), ("link", site), ("label", "BY:Pellin"), ("panel", RESULTS_VIEW),
    ])
    box, prompt = by_reading[("text", PROMPT)], by_reading[("label", PROMPT)]
    labels = related(box, pyatspi.RELATION_LABELLED_BY)
    if [label.name for label in labels] != [PROMPT] or labels[0].getRole() != pyatspi.ROLE_LABEL:
        raise Failure(f"the edit box is labelled by {[reading(label) for label in labels]}")
    labelled = related(prompt, pyatspi.RELATION_LABEL_FOR)
    if [obj.getRole() for obj in labelled] != [pyatspi.ROLE_TEXT]:
        raise Failure(f"the prompt labels {[reading(obj) for obj in labelled]}, expected the edit box")
    print(f"# the edit box is labelled by {reading(labels[0])}")

    link = by_reading[("link", site)]
    actions = link.queryAction()
    if actions.nActions != 1 or actions.getName(0) != "click":
        raise Failure(f"the link's actions: {[actions.getName(i) for i in range(actions.nActions)]}")
    # The engine's document is inside the view, once its web process is up.
    view = by_reading[("panel", RESULTS_VIEW)]
    document = wait_for(30, lambda: results_document(view), f"document inside «{RESULTS_VIEW}»")
    print(f"# inside «{RESULTS_VIEW}»: {reading(document)}")


def search(pid, text):
    window = wait_for(30, lambda: frame(pid, SEARCH_TITLE_START), "search window")
    one(window, "text", PROMPT).queryEditableText().setTextContents(text)
    one(window, "push button", "搜索").queryAction().doAction(0)
    view = one(window, "panel", RESULTS_VIEW)
    title = f"{text} - 影视搜索结果"
    document = wait_for(30, lambda: (doc := results_document(view)) and doc.name == title and doc,
                        f"document «{title}» inside «{RESULTS_VIEW}»")
    # Inside the view: the page's document frame, named by the page's title,
    # and the info bar that told of the load, showing, a child like any other.
    frame_and_bar = [("document frame", title), ("info bar", f"网页已载入：{title}")]

    def frame_and_bar_inside():
        children = [child for child in view if child is not None]
        return children if [(child.getRoleName(), child.name) for child in children] \
            == frame_and_bar else None

    children = wait_for(10, frame_and_bar_inside, f"{frame_and_bar} inside «{RESULTS_VIEW}»")
    bar = children[1]
    if not bar.getState().contains(pyatspi.STATE_SHOWING) or bar.getIndexInParent() != 1 \
            or bar.parent != view:
        raise Failure(f"the info bar is not a showing child of «{RESULTS_VIEW}»")
    print(f"# inside «{RESULTS_VIEW}»: {reading(children[0])}, {reading(bar)}")
    # The page's own tree: its result links are there to be read.
    links = wait_for(10, lambda: [obj for obj in descendants(document)
                                  if obj.getRole() == pyatspi.ROLE_LINK and text in obj.name],
                     f"link naming «{text}» in the results page")
    print(f"# inside «{RESULTS_VIEW}»: {reading(document)}, {len(links)} result links, "
          f"the first {reading(links[0])}")


def open_link(pid, site):
    window = wait_for(30, lambda: frame(pid, SEARCH_TITLE_START), "search window")
    link = one(window, "link", site)
    if link.getState().contains(pyatspi.STATE_VISITED):
        raise Failure("the link reads as visited before its action")
    if not link.queryAction().doAction(0):
        raise Failure("the link's action was refused")
    wait_for(20, lambda: link.getState().contains(pyatspi.STATE_VISITED), "visited state after the action")
    print(f"# {reading(link)} opened by its action, now visited")


def check_usage_window(pid, site):
    window = wait_for(30, lambda: frame(pid, USAGE_TITLE), "usage window")
    expected = [("label", "BY：Pellin"), ("link", f"官方论坛：{site}")]
    expected += [("image", description) for description in PICTURES]
    by_reading = check_controls(window, expected)
    for description, size in PICTURES.items():
        image = by_reading[("image", description)].queryImage()
        if image.imageDescription != description:
            raise Failure(f"image «{description}» is described as «{image.imageDescription}»")
        if tuple(image.getImageSize()) != size:
            raise Failure(f"image «{description}» is {image.getImageSize()}, its box is {size}")


def act_behind_usage_window(pid, site):
    """The search window's controls, acted on while the usage window is open:
    prints each action's answer ("refused" or "accepted"). What the actions
    did, at once or later, is read afterwards from the service's log and the
    desktop's."""
    wait_for(30, lambda: frame(pid, USAGE_TITLE), "usage window")
    window = wait_for(30, lambda: frame(pid, SEARCH_TITLE_START), "search window")
    for role, name in (("link", site), ("push button", "搜索"), ("push button", "使用说明")):
        accepted = one(window, role, name).queryAction().doAction(0)
        print(f"# behind the usage window: {role} «{name}»: {'accepted' if accepted else 'refused'}")


def main():
    pid, step, argument = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    steps = {"search-window": check_search_window, "search": search, "open-link": open_link,
             "usage-window": check_usage_window, "act-behind-usage-window": act_behind_usage_window}
    try:
        steps[step](pid, argument)
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
