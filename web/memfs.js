// Linked into the program's loader (after the library code, in its scope).
// A file of the page's memory file system grows by doubling its storage: the
// library's own rule (an eighth more each time past 1 MB) copied a 100 MB
// JSON document about forty times, and took most of a large file's run.
MEMFS.expandFileStorage = function (node, newCapacity) {
  var previous = node.contents ? node.contents.length : 0;
  if (previous >= newCapacity) return;
  newCapacity = Math.max(newCapacity, previous * 2, 256);
  var old = node.contents;
  node.contents = new Uint8Array(newCapacity);
  if (node.usedBytes > 0) node.contents.set(old.subarray(0, node.usedBytes), 0);
};
