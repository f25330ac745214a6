// Runs the scripts a test queues for this page and posts their results back. `page` names
// the page to the test ("service", "local", "frame"); `base` is the server it reports to.
(function () {
  "use strict";
  const script = document.currentScript;
  const page = script.dataset.page || "service";
  const base = script.dataset.base || "";
  const AsyncFunction = (async () => {}).constructor;

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  // Waits until `predicate()` is true, polling; false when `ms` passed first.
  async function until(predicate, ms = 5000) {
    const end = performance.now() + ms;
    while (performance.now() < end) {
      if (predicate()) return true;
      await sleep(10);
    }
    return !!predicate();
  }
  // What the scripts see besides the page itself.
  window.e2e = { page, sleep, until, state: {} };

  const post = (path, body) =>
    fetch(base + path, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });

  function describe(error) {
    if (error instanceof Error) return error.name + ": " + error.message;
    return error;
  }

  async function hello() {
    const info = {
      page,
      href: location.href,
      origin: location.origin,
      hasWeft: typeof window.weft,
      weftFrozen: typeof window.weft === "object" && Object.isFrozen(window.weft),
    };
    if (page !== "frame" && typeof window.weft === "object") {
      try {
        info.firstReply = await window.weft.invoke("get_desktop_info");
        info.firstReplyEpochMs = performance.timeOrigin + performance.now();
      } catch (error) {
        info.firstError = describe(error);
      }
    }
    for (;;) {
      try {
        await post("/e2e/hello", info);
        return;
      } catch (_) {
        await sleep(200);
      }
    }
  }

  async function loop() {
    for (;;) {
      let job;
      try {
        const response = await fetch(base + "/e2e/next?page=" + page, { cache: "no-store" });
        if (response.status !== 200) continue;
        job = await response.json();
      } catch (_) {
        await sleep(200);
        continue;
      }
      let result;
      try {
        result = { id: job.id, ok: true, value: await new AsyncFunction(job.code)() };
      } catch (error) {
        result = { id: job.id, ok: false, error: describe(error) };
      }
      if (result.value === undefined) result.value = null;
      for (let attempt = 0; attempt < 50; attempt++) {
        try {
          await post("/e2e/result", result);
          break;
        } catch (_) {
          await sleep(100);
        }
      }
    }
  }

  hello().then(loop);
})();
