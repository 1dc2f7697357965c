// Both pages' last step without the save-file picker: the bytes handed to the browser as a
// download of the given name. Appended to each page's script by inline.cmake.
function offerDownload(parts, fileName) {
  const url = URL.createObjectURL(new Blob(parts, { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  document.body.append(link);
  link.click();
  link.remove();
  // The download reads from the URL after the click has returned.
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}
